#include "TileHttpServer.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// PelagrinPrep --download run as a script runs it over SSH, against a tile server on
// loopback.
class TestPrepDownload : public QObject
{
    Q_OBJECT

    struct Run
    {
        int code = -1;
        QString out;
        QString err;
    };

    TileHttpServer server;

    // Runs the tool while this process keeps serving tiles.
    Run run(const QStringList& arguments, const QByteArray& environmentService = QByteArray())
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("PELAGRIN_TILE_SERVICE");
        if (!environmentService.isEmpty()) {
            environment.insert("PELAGRIN_TILE_SERVICE", environmentService);
        }
        tool.setProcessEnvironment(environment);
        QSignalSpy finished(&tool, &QProcess::finished);
        tool.start(PELAGRIN_PREP_EXECUTABLE, arguments);
        if (!finished.wait(60000)) {
            tool.kill();
        }
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

private slots:
    void initTestCase() { QVERIFY(server.listen()); }

    void aBeringSeaBoxAcross180()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("bering");
        // Zoom 2 to 3 across longitude 180: 2 + 2 columns in one row, plus the world tile.
        const Run first = run({"--download", "62,58,-175,172", "--zoom", "2-3", "--out", out,
                               "--service", server.urlTemplate()});
        QCOMPARE(first.code, 0);
        QCOMPARE(first.out, QString("1/5\n2/5\n3/5\n4/5\n5/5\n"
                                    "fetched 5, already present 0, failed 0 (%1)\n")
                                .arg(out));
        QVERIFY(QFile::exists(QDir(out).filePath("osm_100-l-3-3-7-2.png")));
        QVERIFY(QFile::exists(QDir(out).filePath("osm_100-l-3-3-0-2.png")));

        // Again, with the service from the environment: nothing to fetch.
        server.clearRequests();
        const Run second = run({"--download", "62,58,-175,172", "--zoom", "2-3", "--out", out},
                               server.urlTemplate().toUtf8());
        QCOMPARE(second.code, 0);
        QVERIFY(second.out.endsWith("fetched 0, already present 5, failed 0 (" + out + ")\n"));
        QVERIFY(server.requestedPaths().isEmpty());
    }

    void failedTilesMakeItFail()
    {
        QTemporaryDir dir;
        server.fail("/tile/1/0/1", TileHttpServer::Failure::NotFound);
        const Run result = run({"--download", "80,-80,170,-170", "--zoom", "1", "--out", dir.path(),
                                "--service", server.urlTemplate()});
        server.fail("/tile/1/0/1", TileHttpServer::Failure::None);
        QCOMPARE(result.code, 1);
        QVERIFY(
            result.out.endsWith("fetched 4, already present 0, failed 1 (" + dir.path() + ")\n"));
    }

    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("three numbers")
            << QStringList{"--download", "62,58,-175", "--zoom", "2", "--out", "x"}
            << "--download needs NORTH,SOUTH,EAST,WEST";
        QTest::newRow("latitude beyond 90")
            << QStringList{"--download", "95,58,-175,172", "--zoom", "2", "--out", "x"}
            << "--download needs NORTH,SOUTH,EAST,WEST";
        QTest::newRow("zoom backwards")
            << QStringList{"--download", "62,58,-175,172", "--zoom", "5-3", "--out", "x"}
            << "--zoom needs MIN-MAX";
        QTest::newRow("zoom too deep")
            << QStringList{"--download", "62,58,-175,172", "--zoom", "3-25", "--out", "x"}
            << "--zoom needs MIN-MAX";
        QTest::newRow("no folder") << QStringList{"--download", "62,58,-175,172", "--zoom", "3"}
                                   << "--out needs the tile folder";
        QTest::newRow("service without place holders")
            << QStringList{"--download", "62,58,-175,172",        "--zoom", "3", "--out", "x",
                           "--service",  "http://127.0.0.1/tiles"}
            << "is not an http(s) URL with {z}, {y} and {x}";
    }

    void badCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run result = run(arguments);
        QCOMPARE(result.code, 2);
        QVERIFY(result.out.isEmpty());
        QVERIFY2(result.err.startsWith("PelagrinPrep: ") && result.err.contains(message),
                 qPrintable(result.err));
        QCOMPARE(result.err.count('\n'), 1);
    }

    void helpListsTheDownload()
    {
        const Run help = run({"--help"});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.contains("--download NORTH,SOUTH,EAST,WEST --zoom MIN-MAX --out DIR"));
        QVERIFY(help.out.contains("--service URL_TEMPLATE"));
    }
};

QTEST_GUILESS_MAIN(TestPrepDownload)
#include "tst_PrepDownload.moc"
