#include "TilePackage.h"
#include "TilePackageBuilder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// tilepkg run as a surveyor runs it at the dock: on the real sample package and on a
// package written by the test.
class TestTilepkg : public QObject
{
    Q_OBJECT

    struct Run
    {
        int code = -1;
        QByteArray out;
        QString err;
    };

    static Run run(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(TILEPKG_EXECUTABLE, arguments);
        tool.waitForFinished(60000);
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                tool.readAllStandardOutput(), QString::fromUtf8(tool.readAllStandardError())};
    }

    const QString usa = QStringLiteral(PELAGRIN_SOURCE_DIR "/tests/data/tilepackage/Usa.tpkx");

private slots:
    void infoOfTheSamplePackage()
    {
        const Run info = run({"info", usa});
        QCOMPARE(info.code, 0);
        const QString text = QString::fromUtf8(info.out);
        for (const char* line :
             {"format: tpkx (root.json), compact cache V2 bundles of 128 x 128 tiles\n",
              "tile format: PNG, 256 px\n",
              "extent: west -178.2176, south 18.9248, east -66.9693, north 71.4062 (degrees)\n",
              "  0\t0\t591657527.59\t1\n", "  5\t5\t18489297.74\t99\n",
              "levels without tiles: 6-23\n", "tiles: 144\n", "damaged tiles: 2 (2 repairable)\n",
              "  level 0 row 0 column 0: damaged PNG, repaired when shown\n"}) {
            QVERIFY2(text.contains(QString::fromUtf8(line)), line);
        }
    }

    void listAndGetGiveTheStoredTiles()
    {
        for (const QString& path : {usa, QString()}) {
            QTemporaryDir dir;
            QString package = path;
            if (package.isEmpty()) {
                package = dir.filePath("deep.tpk");
                TilePackageBuilder builder(TilePackageBuilder::Layout::TpkV1);
                builder.setLevels(3, 2);
                builder.addTile({0, 2, 5, TilePackageBuilder::image(Qt::red)});
                builder.addTile({1, 4, 11, TilePackageBuilder::image(Qt::blue, "JPEG")});
                QString error;
                QVERIFY(builder.write(package, &error));
            }
            const Run list = run({"list", package});
            QCOMPARE(list.code, 0);
            const QList<QByteArray> lines = list.out.trimmed().split('\n');
            const auto reader = TilePackage::open(package, nullptr);
            QCOMPARE(lines.size(), reader->tileCount());
            for (const QByteArray& line : lines) {
                const QList<QByteArray> fields = line.split('\t');
                QCOMPARE(fields.size(), 5);
                const Run get = run({"get", package, fields.at(0), fields.at(1), fields.at(2)});
                QCOMPARE(get.code, 0);
                QCOMPARE(get.out, *reader->tile(fields.at(0).toInt(), fields.at(1).toInt(),
                                                fields.at(2).toInt()));
                QCOMPARE(QByteArray::number(get.out.size()), fields.at(3));
                // Web zoom of the level: the generated package starts at zoom 3.
                const int zoom = fields.at(0).toInt() + (path.isEmpty() ? 3 : 0);
                QCOMPARE(fields.at(4), QByteArray::number(zoom));
            }
        }
    }

    // A V1 bundle cut short inside its last two tiles: both are counted as damaged, the
    // one whose length went with the cut as well as the one cut through.
    void infoCountsEveryTileLostFromABundleCutShort()
    {
        QTemporaryDir dir;
        const QString package = dir.filePath("cut.tpk");
        TilePackageBuilder builder(TilePackageBuilder::Layout::TpkV1);
        const QByteArray last = TilePackageBuilder::image(Qt::blue);
        const QByteArray secondLast = TilePackageBuilder::image(Qt::green);
        builder.addTile({1, 0, 0, TilePackageBuilder::image(Qt::red)});
        builder.addTile({1, 0, 1, secondLast});
        builder.addTile({1, 1, 0, last});
        const qint64 lengthField = 4;
        builder.setBundlesCutShort(last.size() + lengthField + secondLast.size() / 2);
        QString error;
        QVERIFY(builder.write(package, &error));
        const Run info = run({"info", package});
        QCOMPARE(info.code, 0);
        const QString text = QString::fromUtf8(info.out);
        for (const char* line : {"tiles: 1\n", "damaged tiles: 2 (0 repairable)\n",
                                 "  2 index entries point outside their bundle\n"}) {
            QVERIFY2(text.contains(QString::fromUtf8(line)), qPrintable(text));
        }
    }

    void failuresExitWithOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString usaPath = usa;
        QTest::newRow("no such tile") << QStringList{"get", usaPath, "5", "0", "0"} << 1
                                      << "tilepkg: no tile at level 5 row 0 column 0";
        QTest::newRow("not a number") << QStringList{"get", usaPath, "5", "x", "0"} << 2
                                      << "tilepkg: LEVEL, ROW and COL must be whole numbers";
        QTest::newRow("not a package")
            << QStringList{"info", PELAGRIN_SOURCE_DIR "/tests/data/tilepackage/README.md"} << 2
            << "not a zip archive";
        QTest::newRow("truncated") << QStringList{"list", "TRUNCATED"} << 2 << "not a zip archive";
        QTest::newRow("missing") << QStringList{"info", "/nonexistent/a.tpkx"} << 2
                                 << "tilepkg: /nonexistent/a.tpkx: ";
    }

    void failuresExitWithOneLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir dir;
        if (arguments.at(1) == "TRUNCATED") {
            arguments[1] = dir.filePath("cut.tpkx");
            QFile source(usa);
            QFile cut(arguments.at(1));
            QVERIFY(source.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
            cut.write(source.read(source.size() - 100));
        }
        const Run result = run(arguments);
        QCOMPARE(result.code, code);
        QVERIFY(result.out.isEmpty());
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(result.err.count('\n'), 1);
    }
};

QTEST_GUILESS_MAIN(TestTilepkg)
#include "tst_Tilepkg.moc"
