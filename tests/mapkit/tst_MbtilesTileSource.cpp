#include "MbtilesFile.h"
#include "MbtilesTileSource.h"

#include <atomic>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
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
        const QString edge = QString::number(worldEdge, 'f', 9);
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
        bool ok =
            sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK && execute(db, sql);
        if (ok && !tile.isNull()) {
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (0, 0, 0, ?1)", -1, &insert, nullptr);
            sqlite3_bind_blob(insert, 1, tile.constData(), int(tile.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_finalize(insert);
        }
        sqlite3_close(db);
        return ok;
    }

    static bool near(QRgb actual, QRgb expected)
    {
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
            QVERIFY2(near(image.pixel(tile.pixel), tile.colour),
                     qPrintable(source.describe(tile.key) +
                                QStringLiteral(": %1").arg(image.pixel(tile.pixel), 0, 16)));
        }
    }

private slots:
    void initTestCase()
    {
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
        QCOMPARE(file->tileCount(), 5);
        QVERIFY(file->bounds().has_value());
        QCOMPARE(file->bounds()->left(), -180.0);
        QCOMPARE(file->bounds()->right(), 180.0);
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
        QCOMPARE(source.sourceFor({1, 0, 1})->tile, (TileKey{1, 0, 1}));
    }

    // map + images tables behind a tiles view, as deduplicating writers store them.
    void deduplicatedLayoutReadsTheSame()
    {
        QTemporaryDir dir;
        QString gdalPath;
        QVERIFY(writeWithGdal(dir.path(), "PNG", &gdalPath));
        const QString path = dir.filePath("deduplicated.mbtiles");
        const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(gdalPath) + "' AS gdal;";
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
            passed.append({key, QByteArray(bytes.constData(), bytes.size())});
        });
        QCOMPARE(passed.size(), 5);
        for (const auto& [key, bytes] : std::as_const(passed)) {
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
            text.write(QByteArray("zoom,column,row\n").repeated(200));
        } else if (sql != "-") {
            QVERIFY(writeByHand(path, sql.constData()));
        }
        QString error;
        QVERIFY(!MbtilesFile::open(path, &error));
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
                    const int i = (reader + round) % 4;
                    const QImage image = source.read(keys[i]);
                    if (image.isNull() || image.pixel(10, 10) != colours[i] ||
                        !source.sourceFor({4, keys[i].x * 8, keys[i].y * 8})) {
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
};

QTEST_GUILESS_MAIN(TestMbtilesTileSource)
#include "tst_MbtilesTileSource.moc"
