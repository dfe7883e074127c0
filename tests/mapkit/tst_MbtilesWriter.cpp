/*
 * Checks MbtilesWriter against MBTiles files it did not create. One case lets gdal_translate write
 * a file, adds a zoom-2 tile to it, and reads the result back with MbtilesFile. Another writes
 * while an MbtilesFile reader still holds the file open. The last hands the writer a plain text
 * file and SQLite files of other layouts, and checks that each is refused with its reason and left
 * byte for byte unchanged. The writeBySqlite helper builds those fixtures through raw sqlite3, so
 * the writer plays no part in making them.
 */
#include "MbtilesFile.h"
#include "MbtilesWriter.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// The MBTiles writer on files it did not make: one GDAL wrote, to add tiles to, and
// SQLite files it must leave alone.
class TestMbtilesWriter : public QObject
{
    Q_OBJECT

    static bool writeBySqlite(const QString& path, const char* sql)
    {
        // The handle is closed whether open or exec failed. A failed sqlite3_open still hands back
        // a handle to release, and closing a null handle does nothing.
        sqlite3* db = nullptr;
        // The && short-circuits, so the SQL only runs when the open succeeded.
        const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

private slots:
    // A world picture GDAL wrote as the four tiles of zoom 1: a zoom-2 tile added keeps
    // them and GDAL's metadata, and the map's reader finds it at its XYZ place.
    void addsToAFileGdalMade()
    {
        // The fixture can only be made by the external tool, so without it on the PATH the case is
        // skipped rather than failed.
        if (QStandardPaths::findExecutable("gdal_translate").isEmpty()) {
            QSKIP("gdal_translate writes the file");
        }
        QTemporaryDir dir;
        const QString picture = dir.filePath("world.png");
        const QString path = dir.filePath("world.mbtiles");
        // At 256 px per tile, 512 x 512 px is 2 x 2 tiles, exactly the four tiles of zoom 1.
        QImage world(512, 512, QImage::Format_RGB32);
        world.fill(Qt::blue);
        QVERIFY(world.save(picture));
        // This is the half-width in metres of the EPSG:3857 square. With -a_ullr given as -edge,
        // edge, edge, -edge, the picture is pinned to the whole world.
        const QString edge = QStringLiteral("20037508.342789244");
        QProcess gdal;
        gdal.start("gdal_translate", {"-q", "-of", "MBTILES", "-a_srs", "EPSG:3857", "-a_ullr",
                                      "-" + edge, edge, edge, "-" + edge, picture, path});
        // The case fails if GDAL does not finish within 60 s or exits non-zero.
        QVERIFY(gdal.waitForFinished(60000) && gdal.exitCode() == 0);

        QString error;
        {
            // The block scope destroys the writer at its closing brace, so its connection is
            // closed before MbtilesFile opens the same file.
            const std::unique_ptr<MbtilesWriter> writer = MbtilesWriter::open(path, &error);
            QVERIFY2(writer, qPrintable(error));
            // Keys are {zoom, column, row}. This tile came from GDAL; the zoom-2 key is checked as
            // absent before it is added.
            QVERIFY(writer->contains({1, 1, 0}));
            QVERIFY(!writer->contains({2, 3, 1}));
            // The insert happens between begin and commit, and is only stored by the commit.
            QVERIFY(writer->begin());
            QVERIFY(writer->insert({2, 3, 1}, "zoom 2, column 3, row 1"));
            QVERIFY(writer->commit());
            // The zooms stored now run from GDAL's 1 to the added 2.
            QCOMPARE(writer->storedZooms(), std::make_optional(std::make_pair(1, 2)));
        }
        const std::unique_ptr<MbtilesFile> file = MbtilesFile::open(path, &error);
        QVERIFY2(file, qPrintable(error));
        // GDAL's four zoom-1 tiles plus the one added make 5.
        QCOMPARE(file->tileCount(), 5);
        // The png format comes from the metadata GDAL wrote, so the writer kept it.
        QCOMPARE(file->format(), QString("png"));
        QCOMPARE(file->tile({2, 3, 1}), std::make_optional(QByteArray("zoom 2, column 3, row 1")));
    }

    // The map may show the file PelagrinPrep downloads into (Map > Download Tiles): the
    // open reader neither stops the writer nor keeps showing the file as it was.
    void addsToAFileTheMapHoldsOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("shown.mbtiles");
        QString error;
        {
            const std::unique_ptr<MbtilesWriter> writer = MbtilesWriter::open(path, &error);
            QVERIFY2(writer, qPrintable(error));
            // This seeds the file with a zoom-0 tile through a writer that is closed again before
            // the reader opens.
            QVERIFY(writer->begin() && writer->insert({0, 0, 0}, "world") && writer->commit());
        }
        // This reader stays open for the rest of the case, across the second writer's whole
        // transaction.
        const std::unique_ptr<MbtilesFile> shown = MbtilesFile::open(path, &error);
        QVERIFY2(shown, qPrintable(error));
        QCOMPARE(shown->tile({0, 0, 0}), std::make_optional(QByteArray("world")));

        // A second writer must open the very file the reader still holds.
        const std::unique_ptr<MbtilesWriter> writer = MbtilesWriter::open(path, &error);
        QVERIFY2(writer, qPrintable(error));
        QVERIFY(writer->begin());
        QVERIFY(writer->insert({1, 1, 0}, "north-east"));
        QVERIFY(writer->commit());
        // The same reader object, never reopened, returns the tile committed after it opened.
        QCOMPARE(shown->tile({1, 1, 0}), std::make_optional(QByteArray("north-east")));
    }

    void refusesWhatIsNoMbtilesFile_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QString>("reason");
        // An empty sql marks this row, which writes plain text instead of a database.
        QTest::newRow("a text file") << QByteArray() << "not an SQLite database";
        QTest::newRow("another database")
            << QByteArray("CREATE TABLE observations (species TEXT);") << "no tiles table";
        // Here tiles exists only as a view joining map and images, so a tiles table is absent even
        // though the name resolves.
        QTest::newRow("tiles as a view")
            << QByteArray("CREATE TABLE metadata (name TEXT, value TEXT);"
                          "CREATE TABLE map (zoom_level, tile_column, tile_row, tile_id);"
                          "CREATE TABLE images (tile_id, tile_data);"
                          "CREATE VIEW tiles AS SELECT zoom_level, tile_column, tile_row,"
                          " tile_data FROM map JOIN images USING (tile_id);")
            << "deduplicated layout";
    }

    // Refused with the reason, and the file left as it was.
    void refusesWhatIsNoMbtilesFile()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("other.mbtiles");
        if (sql.isEmpty()) {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            // 4096 'x' bytes is long enough to hold a database header, yet it carries none.
            text.write(QByteArray(4096, 'x'));
        } else {
            QVERIFY(writeBySqlite(path, sql.constData()));
        }
        // The file's bytes are taken before the open so they can be compared afterwards.
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray content = before.readAll();
        before.close();

        QString error;
        // The open must return null for every row.
        QVERIFY(!MbtilesWriter::open(path, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The same QFile is reopened to check that the refused open wrote nothing.
        QVERIFY(before.open(QIODevice::ReadOnly));
        QCOMPARE(before.readAll(), content);
    }
};

QTEST_GUILESS_MAIN(TestMbtilesWriter)
#include "tst_MbtilesWriter.moc"
