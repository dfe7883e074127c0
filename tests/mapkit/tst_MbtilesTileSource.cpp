/*
 * Checks the reading of MBTiles files through MbtilesFile, MbtilesTileSource and TileImageLoader.
 * The fixtures are written by GDAL's command-line tools, by SQLite directly, by MbtilesWriter, or
 * by a Python writer process that commits beside the reader. Most fixtures are a picture in four
 * coloured quarters, so a tile's place can be checked by the colour of one pixel.
 * MbtilesFile::open reports a refusal through its error string. The source built on an opened file
 * gives both decoded images and the stored tile and part that stand in for a key. initTestCase
 * skips everything when GDAL's tools are missing, and the cases needing Python skip themselves.
 */
#include "DamagedMbtiles.h"
#include "MbtilesFile.h"
#include "MbtilesTileSource.h"
#include "MbtilesWriter.h"
#include "TileImageLoader.h"

#include <atomic>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <thread>

// MBTiles basemaps as GDAL writes them (PNG, JPEG, WebP tiles; lower zooms by gdaladdo),
// the deduplicated layout, and files the map must refuse or cannot draw.
class TestMbtilesTileSource : public QObject
{
    Q_OBJECT

    static constexpr double worldEdge = 20037508.342789244;

    // A 512 x 512 picture of the whole Web Mercator world, one colour per quarter:
    // red north-west, green north-east, blue south-west, yellow south-east. At zoom 1
    // each quarter is one tile.
    static QImage quarters()
    {
        QImage image(512, 512, QImage::Format_RGB32);
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                // The colour index is 2 for the bottom half plus 1 for the right half. For
                // example, pixel (300, 100) gives 0 × 2 + 1 = 1, green.
                static const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                               qRgb(255, 255, 0)};
                image.setPixel(x, y, colours[(y >= 256) * 2 + (x >= 256)]);
            }
        }
        return image;
    }

    static bool runTool(const QString& program, const QStringList& arguments)
    {
        QProcess tool;
        tool.start(program, arguments);
        // A tool counts as failed if it runs past 120 seconds, crashes or exits non-zero; its
        // standard error then goes to the warning log.
        if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0) {
            qWarning() << program << arguments << tool.readAllStandardError();
            return false;
        }
        return true;
    }

    // The quarters written by gdal_translate as zoom 1 and by gdaladdo as zoom 0.
    static bool writeWithGdal(const QString& folder, const QString& tileFormat, QString* path)
    {
        const QString picture = folder + "/quarters.png";
        *path = folder + "/quarters.mbtiles";
        // The edge goes to -a_ullr with nine decimals, as upper-left x, upper-left y, lower-right
        // x, lower-right y. The picture thus spans from minus the edge to plus the edge on both
        // axes.
        const QString edge = QString::number(worldEdge, 'f', 9);
        // gdaladdo with factor 2 adds one overview at half the resolution, which the file holds as
        // zoom 0. The && chain stops at the first failing step, and *path is set either way.
        return quarters().save(picture) &&
               runTool("gdal_translate",
                       {"-q", "-of", "MBTILES", "-co", "TILE_FORMAT=" + tileFormat, "-a_srs",
                        "EPSG:3857", "-a_ullr", "-" + edge, edge, edge, "-" + edge, picture,
                        *path}) &&
               runTool("gdaladdo", {"-q", "-r", "nearest", *path, "2"});
    }

    static bool execute(sqlite3* db, const char* sql)
    {
        char* message = nullptr;
        // sqlite3_exec runs every statement in the string in turn and stops at the first error. It
        // allocates the message it reports, so the message is freed on both paths; sqlite3_free
        // accepts null.
        const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK;
        if (!ok) {
            qWarning() << sql << message;
        }
        sqlite3_free(message);
        return ok;
    }

    // A file made by the test with SQLite itself: the statements, then the given tile.
    static bool writeByHand(const QString& path, const char* sql,
                            const QByteArray& tile = QByteArray())
    {
        sqlite3* db = nullptr;
        // sqlite3_open creates the file when it is absent. The handle is closed at the end
        // whichever step failed.
        bool ok =
            sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK && execute(db, sql);
        // A null array means no tile. The "empty" row passes an empty but non-null array, which is
        // still inserted, as a zero-length blob at zoom 0, column 0, row 0.
        if (ok && !tile.isNull()) {
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (0, 0, 0, ?1)", -1, &insert, nullptr);
            // SQLITE_TRANSIENT makes SQLite copy the bytes at binding, so the blob does not depend
            // on tile's buffer afterwards.
            sqlite3_bind_blob(insert, 1, tile.constData(), int(tile.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_finalize(insert);
        }
        sqlite3_close(db);
        return ok;
    }

    static bool near(QRgb actual, QRgb expected)
    {
        // Each channel may differ by up to 23, so lossy JPEG and WebP tiles still match their
        // colour.
        return qAbs(qRed(actual) - qRed(expected)) < 24 &&
               qAbs(qGreen(actual) - qGreen(expected)) < 24 &&
               qAbs(qBlue(actual) - qBlue(expected)) < 24;
    }

    static void checkQuarters(const MbtilesTileSource& source)
    {
        struct Expected
        {
            TileKey key;
            QPoint pixel;
            QRgb colour;
        };
        // TileKey is zoom, x, y, with y = 0 in the north. Each zoom-1 tile holds one quarter,
        // sampled at its middle. The zoom-0 tile holds all four quarters at half size, so each is
        // sampled at the middle of its 128-pixel quarter, such as (192, 64) for the green
        // north-east.
        const Expected expected[] = {
            {{1, 0, 0}, {128, 128}, qRgb(255, 0, 0)}, {{1, 1, 0}, {128, 128}, qRgb(0, 255, 0)},
            {{1, 0, 1}, {128, 128}, qRgb(0, 0, 255)}, {{1, 1, 1}, {128, 128}, qRgb(255, 255, 0)},
            {{0, 0, 0}, {64, 64}, qRgb(255, 0, 0)},   {{0, 0, 0}, {192, 64}, qRgb(0, 255, 0)},
            {{0, 0, 0}, {64, 192}, qRgb(0, 0, 255)},  {{0, 0, 0}, {192, 192}, qRgb(255, 255, 0)},
        };
        for (const Expected& tile : expected) {
            const QImage image = source.read(tile.key);
            QVERIFY2(!image.isNull(), qPrintable(source.describe(tile.key)));
            QCOMPARE(image.size(), QSize(256, 256));
            // On a mismatch the message adds the pixel read, in hexadecimal.
            QVERIFY2(near(image.pixel(tile.pixel), tile.colour),
                     qPrintable(source.describe(tile.key) +
                                QStringLiteral(": %1").arg(image.pixel(tile.pixel), 0, 16)));
        }
    }

    // A second program committing tiles into the file in batches (rollback journal, as
    // SQLite's default): every batch adds new tiles of zoom 12 and stores again each of
    // the file's zoom-4 tiles (the same bytes). Each batch holds the file's exclusive lock
    // for a while, as a batch too big for the writer's cache does on slow storage, so the
    // reader meets locked moments all along. It waits for the reader at most two seconds
    // per batch, and fails if that is not enough.
    static QString writerScript()
    {
        // The timeout of 2.0 is how long the script's connection waits on a lock before failing.
        // isolation_level None leaves the transactions to its own BEGIN EXCLUSIVE and COMMIT. Each
        // batch inserts 48 zoom-12 tiles of random 48 KB filler, numbered on from the batch
        // before, with column n mod 4096 and row n div 4096. It then rewrites all 256 zoom-4 tiles
        // and sleeps 30 ms before committing. It prints "writing" before its first batch, which
        // the reader waits for.
        return QStringLiteral(R"(import os, sqlite3, sys, time
path, tile_path, batches = sys.argv[1], sys.argv[2], int(sys.argv[3])
tile = open(tile_path, 'rb').read()
filler = os.urandom(48 * 1024)
db = sqlite3.connect(path, timeout=2.0, isolation_level=None)
print('writing', flush=True)
for batch in range(batches):
    db.execute('BEGIN EXCLUSIVE')
    for i in range(48):
        n = batch * 48 + i
        db.execute('INSERT OR REPLACE INTO tiles VALUES (12, ?, ?, ?)',
                   (n % 4096, n // 4096, filler))
    for column in range(16):
        for row in range(16):
            db.execute('INSERT OR REPLACE INTO tiles VALUES (4, ?, ?, ?)', (column, row, tile))
    time.sleep(0.03)
    db.execute('COMMIT')
db.close()
print('committed', batches, flush=True)
)");
    }

    // A zoom-4 file of one colour at path, beside it the tile the writer adds (tile.png)
    // and the writer itself (writer.py); false when one cannot be written.
    static bool prepareWriter(const QTemporaryDir& dir, const QString& path, QRgb colour)
    {
        QImage picture(256, 256, QImage::Format_RGB32);
        picture.fill(colour);
        const QByteArray png = pngOf(picture);
        QFile tile(dir.filePath("tile.png"));
        QFile script(dir.filePath("writer.py"));
        // The first failing step stops the chain and makes the result false.
        return writeZoomFour(path, png) && tile.open(QIODevice::WriteOnly) &&
               tile.write(png) == png.size() && script.open(QIODevice::WriteOnly) &&
               script.write(writerScript().toUtf8()) > 0;
    }

    static QByteArray pngOf(const QImage& image)
    {
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        return png.data();
    }

    // Zoom 4 whole (256 tiles), each the same small PNG, written by our writer.
    static bool writeZoomFour(const QString& path, const QByteArray& png)
    {
        QString error;
        const std::unique_ptr<MbtilesWriter> writer = MbtilesWriter::open(path, &error);
        // The chain and the loop conditions stop at the first failed step, and commit runs only if
        // every insert succeeded.
        bool ok = writer && writer->begin() &&
                  writer->setMetadata(QStringLiteral("format"), QStringLiteral("png"));
        for (int column = 0; ok && column < 16; ++column) {
            for (int row = 0; ok && row < 16; ++row) {
                // Keys are zoom, x, y, so each call puts one of the 16 × 16 tiles.
                ok = writer->insert({4, column, row}, png);
            }
        }
        return ok && writer->commit();
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every case, including the hand-written and MbtilesWriter
        // ones.
        if (QStandardPaths::findExecutable("gdal_translate").isEmpty() ||
            QStandardPaths::findExecutable("gdaladdo").isEmpty()) {
            QSKIP("GDAL's gdal_translate and gdaladdo write the fixtures");
        }
    }

    void gdalTilesAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("tileFormat");
        QTest::newRow("PNG") << "PNG";
        QTest::newRow("JPEG") << "JPEG";
        QTest::newRow("WebP") << "WEBP";
    }

    void gdalTilesAtTheirPlaces()
    {
        QFETCH(QString, tileFormat);
        // The WebP row is skipped when Qt's image readers list no webp format.
        if (tileFormat == "WEBP" && !QImageReader::supportedImageFormats().contains("webp")) {
            QSKIP("Qt's WebP image plug-in is not installed");
        }
        QTemporaryDir dir;
        QString path;
        QVERIFY(writeWithGdal(dir.path(), tileFormat, &path));
        QString error;
        const std::shared_ptr<const MbtilesFile> file = MbtilesFile::open(path, &error);
        QVERIFY2(file, qPrintable(error));
        QCOMPARE(file->minZoom(), 0);
        QCOMPARE(file->maxZoom(), 1);
        // Five tiles: four at zoom 1 and the single zoom-0 overview.
        QCOMPARE(file->tileCount(), 5);
        QVERIFY(file->bounds().has_value());
        QCOMPARE(file->bounds()->left(), -180.0);
        QCOMPARE(file->bounds()->right(), 180.0);
        // In these bounds, top is the south latitude and bottom the north, as the date-line case
        // shows. The north edge here is Web Mercator's limit near 85.0511.
        QVERIFY(qAbs(file->bounds()->bottom() - 85.0511) < 0.001);

        const MbtilesTileSource source(file);
        QCOMPARE(source.tilePixels(), 256);
        checkQuarters(source);

        // Zoom 3 in the south-east: drawn from the yellow zoom-1 tile, its last quarter's
        // last quarter.
        const auto deeper = source.sourceFor({3, 7, 7});
        QVERIFY(deeper.has_value());
        QCOMPARE(deeper->tile, (TileKey{1, 1, 1}));
        QCOMPARE(deeper->part, QRectF(192, 192, 64, 64));
        // A key the file holds stands in for itself.
        QCOMPARE(source.sourceFor({1, 0, 1})->tile, (TileKey{1, 0, 1}));
    }

    // map + images tables behind a tiles view, as deduplicating writers store them.
    void deduplicatedLayoutReadsTheSame()
    {
        QTemporaryDir dir;
        QString gdalPath;
        QVERIFY(writeWithGdal(dir.path(), "PNG", &gdalPath));
        const QString path = dir.filePath("deduplicated.mbtiles");
        // ATTACH makes the GDAL file readable under the name gdal, so the following statements can
        // copy from it into the new file.
        const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(gdalPath) + "' AS gdal;";
        // hex(tile_data) serves as the image id, so INSERT OR IGNORE on the primary key keeps one
        // images row per distinct tile. map keeps one row per place, and the tiles view joins the
        // two back into the usual four columns.
        QVERIFY(writeByHand(
            path,
            attach +
                "CREATE TABLE metadata (name TEXT, value TEXT);"
                "INSERT INTO metadata SELECT * FROM gdal.metadata;"
                "CREATE TABLE images (tile_id TEXT PRIMARY KEY, tile_data BLOB);"
                "CREATE TABLE map (zoom_level INTEGER, tile_column INTEGER,"
                " tile_row INTEGER, tile_id TEXT);"
                "INSERT OR IGNORE INTO images SELECT hex(tile_data), tile_data FROM gdal.tiles;"
                "INSERT INTO map SELECT zoom_level, tile_column, tile_row, hex(tile_data)"
                " FROM gdal.tiles;"
                "CREATE VIEW tiles AS SELECT map.zoom_level AS zoom_level,"
                " map.tile_column AS tile_column, map.tile_row AS tile_row,"
                " images.tile_data AS tile_data FROM map JOIN images"
                " ON images.tile_id = map.tile_id;"));
        QString error;
        const std::shared_ptr<const MbtilesFile> file = MbtilesFile::open(path, &error);
        QVERIFY2(file, qPrintable(error));
        QCOMPARE(file->tileCount(), 5);
        checkQuarters(MbtilesTileSource(file));
        // The one pass over every tile gives each tile's bytes at its XYZ place.
        QList<QPair<TileKey, QByteArray>> passed;
        file->forEachTileBytes([&passed](const TileKey& key, const QByteArray& bytes) {
            // The bytes are copied into a new array inside the callback, so the list owns its data
            // after the pass.
            passed.append({key, QByteArray(bytes.constData(), bytes.size())});
        });
        QCOMPARE(passed.size(), 5);
        for (const auto& [key, bytes] : std::as_const(passed)) {
            // value_or("none") turns a missing tile into a mismatch, so no empty optional is read.
            QCOMPARE(bytes, file->tile(key).value_or("none"));
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("not SQLite")
            << QByteArray() << "not an MBTiles file: not an SQLite database";
        QTest::newRow("SQLite without the tables") << QByteArray("CREATE TABLE notes (text TEXT);")
                                                   << "not an MBTiles file: no tiles table";
        QTest::newRow("tiles without their columns")
            << QByteArray("CREATE TABLE tiles (x INTEGER, y INTEGER);")
            << "not an MBTiles file: no such column";
        QTest::newRow("vector tiles")
            << QByteArray("CREATE TABLE metadata (name TEXT, value TEXT);"
                          "INSERT INTO metadata VALUES ('format', 'pbf');"
                          "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER,"
                          " tile_row INTEGER, tile_data BLOB);")
            << "vector tiles (pbf) cannot be drawn";
        // The sentinel "-" writes no file at all; the "not SQLite" row's empty sql writes a text
        // file instead.
        QTest::newRow("no file") << QByteArray("-") << "no such file";
    }

    void refusals()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("map.mbtiles");
        if (sql.isEmpty()) {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            // 200 copies of a 16-character CSV line make a 3200-byte text file, which is not an
            // SQLite database.
            text.write(QByteArray("zoom,column,row\n").repeated(200));
        } else if (sql != "-") {
            QVERIFY(writeByHand(path, sql.constData()));
        }
        QString error;
        QVERIFY(!MbtilesFile::open(path, &error));
        // The expected message only has to start the error, so details after it are allowed.
        QVERIFY2(error.startsWith(message), qPrintable(error));
    }

    // Without metadata the zooms come from the tiles; a tile that is not an image, or a
    // cut one, is a null image.
    void brokenTilesAreNullImages_data()
    {
        QTest::addColumn<QByteArray>("blob");
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        quarters().save(&png, "PNG");
        QTest::newRow("not an image") << QByteArray("\x89PNG but not one");
        // A third of the PNG bytes cuts the image off mid-data.
        QTest::newRow("cut PNG") << png.data().left(png.data().size() / 3);
        QTest::newRow("empty") << QByteArray("");
    }

    void brokenTilesAreNullImages()
    {
        QFETCH(QByteArray, blob);
        QTemporaryDir dir;
        const QString path = dir.filePath("broken.mbtiles");
        QVERIFY(writeByHand(path,
                            "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER,"
                            " tile_row INTEGER, tile_data BLOB);",
                            blob));
        QString error;
        const std::shared_ptr<const MbtilesFile> file = MbtilesFile::open(path, &error);
        QVERIFY2(file, qPrintable(error));
        // With no metadata table, the zooms come from the only tile, at zoom 0, so minimum and
        // maximum are both 0 and there are no bounds.
        QCOMPARE(file->minZoom(), 0);
        QCOMPARE(file->maxZoom(), 0);
        QVERIFY(!file->bounds().has_value());
        const MbtilesTileSource source(file);
        QVERIFY(source.sourceFor({4, 3, 3}).has_value());
        QVERIFY(source.read({0, 0, 0}).isNull());
    }

    void readsFromSeveralThreadsAtOnce()
    {
        QTemporaryDir dir;
        QString path;
        QVERIFY(writeWithGdal(dir.path(), "PNG", &path));
        QString error;
        const MbtilesTileSource source(MbtilesFile::open(path, &error));
        const TileKey keys[] = {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}};
        const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                qRgb(255, 255, 0)};
        std::atomic<int> wrong{0};
        std::vector<std::thread> readers;
        for (int reader = 0; reader < 4; ++reader) {
            readers.emplace_back([&, reader] {
                for (int round = 0; round < 50; ++round) {
                    // Each reader starts at its own key, so in any one round the four threads read
                    // four different tiles.
                    const int i = (reader + round) % 4;
                    const QImage image = source.read(keys[i]);
                    if (image.isNull() || image.pixel(10, 10) != colours[i] ||
                        !source.sourceFor({4, keys[i].x * 8, keys[i].y * 8})) {
                        // The counter is atomic because all four threads may increment it at once.
                        ++wrong;
                    }
                }
            });
        }
        for (std::thread& reader : readers) {
            reader.join();
        }
        QCOMPARE(wrong.load(), 0);
    }

    // PelagrinPrep adds tiles to the file the map shows. While another process commits
    // batch after batch, every tile the file holds is found by its key and drawn, each
    // open of the file succeeds, and the writer is never kept from committing.
    void readsWhileAnotherProgramCommits()
    {
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty()) {
            QSKIP("Python's sqlite3 module writes beside the reader");
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("growing.mbtiles");
        // The zoom-4 file holds all 256 tiles, with tile.png and writer.py beside it.
        QVERIFY(prepareWriter(dir, path, qRgb(40, 90, 160)));

        QProcess writer;
        // The writer commits 40 batches.
        writer.start(python, {dir.filePath("writer.py"), path, dir.filePath("tile.png"), "40"});
        QVERIFY(writer.waitForStarted());
        // Reading starts only once the writer has printed "writing", so its first batch is about
        // to begin; the wait gives up after 30 seconds.
        QVERIFY(writer.waitForReadyRead(30000));

        int rounds = 0;
        int opens = 0;
        int missing = 0;
        int unread = 0;
        int presenceBusy = 0;
        QString error;
        const std::shared_ptr<const MbtilesFile> shown = MbtilesFile::open(path, &error);
        QVERIFY2(shown, qPrintable(error));
        const MbtilesTileSource source(shown);
        // At least one round always runs, even if the writer has already exited, and rounds go on
        // while it runs.
        while (writer.state() != QProcess::NotRunning || rounds == 0) {
            ++rounds;
            for (int column = 0; column < 16; ++column) {
                // An open in the middle of a commit waits for it.
                QVERIFY2(MbtilesFile::open(path, &error), qPrintable(error));
                ++opens;
                for (int row = 0; row < 16; ++row) {
                    const TileKey key{4, column, row};
                    // A Busy answer from presenceOf is only counted. Absent counts as missing,
                    // since every zoom-4 tile is in each committed state of the file.
                    const MbtilesFile::Outcome presence = shown->presenceOf(key);
                    presenceBusy += presence == MbtilesFile::Outcome::Busy;
                    missing += presence == MbtilesFile::Outcome::Absent;
                    const MbtilesFile::Lookup found = shown->lookUpTile(key);
                    // lookUpTile has to find the tile every time, so any other outcome, Busy
                    // included, counts as missing.
                    missing += found.outcome != MbtilesFile::Outcome::Found;
                    // Only the 16 tiles on the diagonal are decoded in each round.
                    if (row == column) {
                        const TileSource::Reading reading = source.readTile(key);
                        unread += reading.image.isNull();
                    }
                }
            }
            // Event processing lets the QProcess notice the writer's exit, so the loop condition
            // can end.
            QCoreApplication::processEvents();
        }
        writer.waitForFinished(60000);
        // The Busy count is only reported, never checked.
        qDebug() << rounds << "rounds," << opens << "opens," << presenceBusy
                 << "presence checks met a commit";
        QCOMPARE(missing, 0);
        QCOMPARE(unread, 0);
        QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
                 writer.readAllStandardError().constData());
        QVERIFY(writer.readAllStandardOutput().contains("committed 40"));
        // Batch 39's last tile is n = 39 × 48 + 47 = 1919, stored at column 1919, row 0. As an XYZ
        // key its row is 2^12 − 1 − 0 = 4095, so finding it shows the last commit is visible
        // through the file opened while the writer ran.
        QCOMPARE(shown->lookUpTile({12, 1919, 4095}).outcome, MbtilesFile::Outcome::Found);
    }

    // Several threads reading without pause (the map's two tile readers and its drawing)
    // do not keep a writer from committing: the shared read transaction ends within its
    // limit, and the writer's pending lock keeps a new one from starting meanwhile.
    void busyReadersLetTheWriterCommit()
    {
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty()) {
            QSKIP("Python's sqlite3 module writes beside the reader");
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("busy.mbtiles");
        QVERIFY(prepareWriter(dir, path, qRgb(200, 120, 40)));

        QString error;
        const std::shared_ptr<const MbtilesFile> shown = MbtilesFile::open(path, &error);
        QVERIFY2(shown, qPrintable(error));
        std::atomic<bool> writing{true};
        std::atomic<int> missing{0};
        std::vector<std::thread> readers;
        for (int reader = 0; reader < 3; ++reader) {
            readers.emplace_back([&, reader] {
                // Each reader steps through all 256 zoom-4 keys by 7, which shares no factor with
                // 256, from its own start, until writing is cleared.
                for (int i = reader; writing; i = (i + 7) % 256) {
                    const TileKey key{4, i % 16, i / 16};
                    missing += shown->lookUpTile(key).outcome != MbtilesFile::Outcome::Found;
                }
            });
        }
        QProcess writer;
        writer.start(python, {dir.filePath("writer.py"), path, dir.filePath("tile.png"), "20"});
        // The writer's 20 batches get up to 100 seconds. The readers keep going until then, so
        // they run through every commit.
        const bool finished = writer.waitForFinished(100000);
        // Clearing the flag before the joins ends the readers' loops.
        writing = false;
        for (std::thread& reader : readers) {
            reader.join();
        }
        QVERIFY(finished);
        QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
                 writer.readAllStandardError().constData());
        QCOMPARE(missing.load(), 0);
    }

    // A damaged file's tiles: each is read as stored, or fails with SQLite's message, which
    // the loader passes on; none is taken for a missing tile.
    void damagedFileSaysWhy()
    {
        if (QStandardPaths::findExecutable("gdal_translate").isEmpty()) {
            QSKIP("GDAL writes the basemap");
        }
        QTemporaryDir dir;
        QString original;
        // The damaged file's path comes back, empty on failure, and the intact copy's path through
        // original.
        const QString damaged = damagedMbtiles(dir, &original);
        QVERIFY(!damaged.isEmpty());
        QString error;
        const std::shared_ptr<const MbtilesFile> sound = MbtilesFile::open(original, &error);
        const auto file = std::shared_ptr<const MbtilesFile>(MbtilesFile::open(damaged, &error));
        QVERIFY2(sound && file, qPrintable(error));
        QCOMPARE(sound->integrityProblem(), QString());
        // The damaged file's integrity problem is SQLite's malformed message followed by detail in
        // parentheses.
        QVERIFY2(file->integrityProblem().startsWith("database disk image is malformed ("),
                 qPrintable(file->integrityProblem()));
        const auto source = std::make_shared<const MbtilesTileSource>(file);
        TileImageLoader loader;
        QSignalSpy failures(&loader, &TileImageLoader::readFailed);
        QList<TileKey> keys;
        // The keys are listed from the intact copy; forEachTile returns an empty string when the
        // pass succeeds.
        QVERIFY(
            sound->forEachTile([&keys](const MbtilesFile::StoredTile& tile) { keys << tile.key; })
                .isEmpty());
        QCOMPARE(keys.size(), 5);
        int failed = 0;
        for (const TileKey& key : std::as_const(keys)) {
            const MbtilesFile::Lookup found = file->lookUpTile(key);
            // A failing tile must show as an error, never as Absent, so it is not mistaken for a
            // missing one.
            QVERIFY(found.outcome != MbtilesFile::Outcome::Absent);
            QVERIFY(source->sourceFor(key).has_value());
            const TileSource::Reading reading = source->readTile(key);
            if (found.outcome == MbtilesFile::Outcome::Found) {
                QCOMPARE(found.bytes, *sound->tile(key));
                continue;
            }
            ++failed;
            QCOMPARE(found.error, QString("database disk image is malformed"));
            QVERIFY(reading.image.isNull());
            // A failed reading is not marked to be tried again, and its failure text is the
            // lookup's error.
            QVERIFY(!reading.again);
            QCOMPARE(reading.failure, found.error);
            // The loader reports failures through readFailed, which the spy records. The count is
            // awaited with QTRY_COMPARE, and each signal's second argument holds the failure text.
            loader.image(key, source);
        }
        QVERIFY(failed > 0);
        QTRY_COMPARE(failures.size(), failed);
        QCOMPARE(failures.first().at(1).toString(), QString("database disk image is malformed"));
    }

    // A file across the 180th meridian (Bering Sea, Aleutians): GDAL wrote it, its bounds
    // entry set by Python's sqlite3 to west 170, east -170.
    void boundsAcrossTheDateLine()
    {
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty()) {
            QSKIP("Python's sqlite3 module sets the bounds entry");
        }
        QTemporaryDir dir;
        QString path;
        QVERIFY(writeWithGdal(dir.path(), "PNG", &path));
        // The script replaces the bounds metadata row and commits it.
        QVERIFY(runTool(python, {"-c",
                                 "import sqlite3, sys\n"
                                 "db = sqlite3.connect(sys.argv[1])\n"
                                 "db.execute(\"UPDATE metadata SET value = '170,50.5,-170,62' "
                                 "WHERE name = 'bounds'\")\n"
                                 "db.commit()\n",
                                 path}));
        QString error;
        const std::unique_ptr<MbtilesFile> file = MbtilesFile::open(path, &error);
        QVERIFY2(file, qPrintable(error));
        QVERIFY(file->bounds().has_value());
        QCOMPARE(file->bounds()->left(), 170.0);
        // West 170 and east -170 cross the date line, so the east edge is moved on by 360 to 190.
        // This gives a box 20 degrees wide centred on 180.
        QCOMPARE(file->bounds()->right(), 190.0);
        QCOMPARE(file->bounds()->top(), 50.5);
        QCOMPARE(file->bounds()->bottom(), 62.0);
        QCOMPARE(file->bounds()->center().x(), 180.0);
    }

    void boundsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QRectF>("box");
        QTest::newRow("within") << "-10,40,5,60" << true << QRectF(-10, 40, 15, 20);
        // 170 to -175 crosses the date line: the right edge becomes 185, so the width is 15.
        QTest::newRow("across") << "170,-10,-175,10" << true << QRectF(170, -10, 15, 20);
        QTest::newRow("whole world") << "-180,-85,180,85" << true << QRectF(-180, -85, 360, 170);
        QTest::newRow("south above north") << "10,60,20,40" << false << QRectF();
        // An east edge past 180 in the text is refused; only a wrapped negative east edge may
        // cross the date line.
        QTest::newRow("past 180") << "170,-10,190,10" << false << QRectF();
        QTest::newRow("no width") << "10,-10,10,10" << false << QRectF();
    }

    void boundsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QRectF, box);
        const std::optional<QRectF> bounds = MbtilesFile::boundsOf(text);
        QCOMPARE(bounds.has_value(), valid);
        if (valid) {
            QCOMPARE(*bounds, box);
            // As our writer writes it again: the same entry.
            QCOMPARE(MbtilesFile::boundsOf(MbtilesWriter::boundsText(*bounds)), bounds);
        }
    }
};

QTEST_GUILESS_MAIN(TestMbtilesTileSource)
#include "tst_MbtilesTileSource.moc"
