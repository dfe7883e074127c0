/*
 * Runs the tilepkg command-line tool as a child process and checks its exit codes, its standard
 * output and its one-line errors. The expected results come from the sample package, from packages
 * written by TilePackageBuilder, and from MBTiles files made by GDAL and Python. run captures a
 * tilepkg call, and runProgram does the same for the other programs. gdalMbtiles builds a fixture
 * and tileByPython reads it back on its own, so the tool's bytes are compared with a second
 * reader. Tests that need gdal_translate or python3 skip when these are not found, and every
 * fixture lives in a QTemporaryDir that is removed when its test ends.
 */
#include "DamagedMbtiles.h"
#include "ManualPageSynopsis.h"
#include "TilePackage.h"
#include "TilePackageBuilder.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// tilepkg run as a surveyor runs it at the dock: on the real sample package and on a
// package written by the test.
class TestTilepkg : public QObject
{
    Q_OBJECT

    struct Run
    {
        // Stays -1 when the process did not exit normally, so a crash is never read as success.
        int code = -1;
        QByteArray out;
        // Decoded as UTF-8 so tests can match the error messages as text.
        QString err;
    };

    // Waits up to 60 seconds, then reports the exit code only for a normal exit and -1 for a
    // crash.
    static Run run(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(TILEPKG_EXECUTABLE, arguments);
        tool.waitForFinished(60000);
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                tool.readAllStandardOutput(), QString::fromUtf8(tool.readAllStandardError())};
    }

    // The sample package in the source tree, used by the info, list and get tests and by several
    // failure rows.
    const QString usa = QStringLiteral(PELAGRIN_SOURCE_DIR "/tests/data/tilepackage/Usa.tpkx");

    // Same shape as run, for gdal_translate, gdaladdo, gdalinfo and python3, with a 120-second
    // wait. Standard output is kept only when a buffer is passed, and standard error is dropped.
    static int runProgram(const QString& program, const QStringList& arguments,
                          QByteArray* out = nullptr)
    {
        QProcess tool;
        tool.start(program, arguments);
        tool.waitForFinished(120000);
        if (out) {
            *out = tool.readAllStandardOutput();
        }
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

    // A world basemap written by GDAL: a 512 x 512 picture of four colours as the four
    // tiles of zoom 1, and zoom 0 made from them by gdaladdo.
    static QString gdalMbtiles(const QTemporaryDir& dir)
    {
        // Top half red, bottom-left quarter blue, bottom-right quarter yellow. Cut into four 256
        // px tiles at zoom 1, XYZ row 0 is red twice, and row 1 is blue at column 0 and yellow at
        // column 1.
        QImage picture(512, 512, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (int y = 256; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                picture.setPixel(x, y, x < 256 ? qRgb(0, 0, 255) : qRgb(255, 255, 0));
            }
        }
        const QString png = dir.filePath("world.png");
        const QString path = dir.filePath("world.mbtiles");
        // Half the Web Mercator world width in metres, so -a_ullr stretches the picture over the
        // whole EPSG:3857 square.
        const QString edge = QStringLiteral("20037508.342789244");
        // The && chain stops at the first step that fails, and the empty path it then returns
        // makes the caller's QVERIFY fail.
        const bool written =
            picture.save(png) &&
            runProgram("gdal_translate", {"-q", "-of", "MBTILES", "-a_srs", "EPSG:3857", "-a_ullr",
                                          "-" + edge, edge, edge, "-" + edge, png, path}) == 0 &&
            runProgram("gdaladdo", {"-q", "-r", "nearest", path, "2"}) == 0;
        return written ? path : QString();
    }

    // The tile's bytes as Python's sqlite3 module reads them at the TMS row.
    static QByteArray tileByPython(const QString& path, int zoom, int tmsRow, int column)
    {
        // The query binds argv[3] as tile_column and argv[4] as tile_row. When no row matches, it
        // prints b'none' so the comparison fails instead of matching empty output.
        const QString script = QStringLiteral(
            "import sqlite3, sys\n"
            "db = sqlite3.connect(sys.argv[1])\n"
            "row = db.execute('SELECT tile_data FROM tiles WHERE zoom_level = ? AND "
            "tile_column = ? AND tile_row = ?', (int(sys.argv[2]), int(sys.argv[3]), "
            "int(sys.argv[4]))).fetchone()\n"
            "sys.stdout.buffer.write(row[0] if row else b'none')\n");
        QByteArray out;
        // Arguments go in the script's order: path, zoom, column, then the TMS row.
        runProgram("python3",
                   {"-c", script, path, QString::number(zoom), QString::number(column),
                    QString::number(tmsRow)},
                   &out);
        return out;
    }

    // Only gdal_translate and python3 are looked for. If gdaladdo or gdalinfo is missing, the test
    // fails at that step rather than skipping.
    static bool hasGdalAndPython()
    {
        return !QStandardPaths::findExecutable("gdal_translate").isEmpty() &&
               !QStandardPaths::findExecutable("python3").isEmpty();
    }

private slots:
    // Each expected line, newline included, must appear somewhere in the output, in any order. The
    // lines cover the format, the extent, two per-level rows, the empty levels and the
    // damaged-tile report.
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

    // An empty path in the loop stands for a TpkV1 package written here, so list and get are
    // checked on both layouts.
    void listAndGetGiveTheStoredTiles()
    {
        for (const QString& path : {usa, QString()}) {
            QTemporaryDir dir;
            QString package = path;
            if (package.isEmpty()) {
                package = dir.filePath("deep.tpk");
                // Two tiles, one PNG and one JPEG, so get must return stored bytes whatever their
                // image format.
                TilePackageBuilder builder(TilePackageBuilder::Layout::TpkV1);
                builder.setLevels(3, 2);
                builder.addTile({0, 2, 5, TilePackageBuilder::image(Qt::red)});
                builder.addTile({1, 4, 11, TilePackageBuilder::image(Qt::blue, "JPEG")});
                QString error;
                QVERIFY(builder.write(package, &error));
            }
            const Run list = run({"list", package});
            QCOMPARE(list.code, 0);
            // list prints one line per tile with five tab-separated fields: level, row, column,
            // byte size and web zoom.
            const QList<QByteArray> lines = list.out.trimmed().split('\n');
            // The library's own reader is the reference. Its tile count must equal the number of
            // listed lines.
            const auto reader = TilePackage::open(package, nullptr);
            QCOMPARE(lines.size(), reader->tileCount());
            for (const QByteArray& line : lines) {
                const QList<QByteArray> fields = line.split('\t');
                QCOMPARE(fields.size(), 5);
                const Run get = run({"get", package, fields.at(0), fields.at(1), fields.at(2)});
                QCOMPARE(get.code, 0);
                // get must print exactly the stored bytes, and the size field must match their
                // length.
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
        // Three tiles go into the bundle, and only the red one should survive the cut.
        QTemporaryDir dir;
        const QString package = dir.filePath("cut.tpk");
        TilePackageBuilder builder(TilePackageBuilder::Layout::TpkV1);
        const QByteArray last = TilePackageBuilder::image(Qt::blue);
        const QByteArray secondLast = TilePackageBuilder::image(Qt::green);
        builder.addTile({1, 0, 0, TilePackageBuilder::image(Qt::red)});
        builder.addTile({1, 0, 1, secondLast});
        builder.addTile({1, 1, 0, last});
        // Each V1 tile is preceded by a 4-byte length. The cut takes the last tile's bytes, its
        // length field and half of the second-last tile: with 100 and 80 bytes, it removes 100 + 4
        // + 40 = 144 bytes, ending inside the green tile.
        const qint64 lengthField = 4;
        builder.setBundlesCutShort(last.size() + lengthField + secondLast.size() / 2);
        QString error;
        QVERIFY(builder.write(package, &error));
        const Run info = run({"info", package});
        QCOMPARE(info.code, 0);
        const QString text = QString::fromUtf8(info.out);
        // Neither lost tile is repairable, and both index entries are reported as pointing past
        // the end of the bundle.
        for (const char* line : {"tiles: 1\n", "damaged tiles: 2 (0 repairable)\n",
                                 "  2 index entries point outside their bundle\n"}) {
            QVERIFY2(text.contains(QString::fromUtf8(line)), qPrintable(text));
        }
    }

    // Exit code 1 means a well-formed request with no result. Code 2 means bad arguments or input
    // that cannot be opened as a package.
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
        // "TRUNCATED" is replaced by a copy of the sample without its last 100 bytes. That takes
        // away the end of the zip file, where a reader finds the archive's directory.
        QTest::newRow("truncated") << QStringList{"list", "TRUNCATED"} << 2 << "not a zip archive";
        // Only the prefix is checked, since the rest of the line is the system's error text.
        QTest::newRow("missing") << QStringList{"info", "/nonexistent/a.tpkx"} << 2
                                 << "tilepkg: /nonexistent/a.tpkx: ";
    }

    void failuresExitWithOneLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Swaps the placeholder for the cut copy before running.
        if (arguments.at(1) == "TRUNCATED") {
            arguments[1] = dir.filePath("cut.tpkx");
            QFile source(usa);
            QFile cut(arguments.at(1));
            QVERIFY(source.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
            cut.write(source.read(source.size() - 100));
        }
        const Run result = run(arguments);
        QCOMPARE(result.code, code);
        // A failure must print nothing on standard output and exactly one line on standard error.
        QVERIFY(result.out.isEmpty());
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(result.err.count('\n'), 1);
    }

    // The GDAL fixture has one tile at zoom 0 and four at zoom 1. Its bounds are the whole Web
    // Mercator square, whose latitude limit is about 85.0511 degrees.
    void infoOfAnMbtilesFile()
    {
        if (!hasGdalAndPython()) {
            QSKIP("GDAL writes the MBTiles fixture");
        }
        QTemporaryDir dir;
        const QString path = gdalMbtiles(dir);
        QVERIFY(!path.isEmpty());
        const Run info = run({"info", path});
        QCOMPARE(info.code, 0);
        const QString text = QString::fromUtf8(info.out);
        for (const char* line :
             {"format: MBTiles, png tiles\n", "zooms: 0-1\n",
              "bounds: west -180.0000, south -85.0511, east 180.0000, north 85.0511 (degrees)\n",
              "  0\t1\n", "  1\t4\n", "tiles: 5\n", "tiles not readable as images: 0\n"}) {
            QVERIFY2(text.contains(QString::fromUtf8(line)), line);
        }
    }

    // Every tile is read and its bytes checked; the ones no image reader recognises are
    // listed by zoom, XYZ row and column, whatever order the file stores them in.
    void infoListsTheTilesThatAreNotImages()
    {
        if (!hasGdalAndPython()) {
            QSKIP("GDAL writes the MBTiles fixture");
        }
        QTemporaryDir dir;
        const QString path = gdalMbtiles(dir);
        QVERIFY(!path.isEmpty());
        // The replacement bytes start like a PNG but are not an image. The tuples are (zoom,
        // column, TMS row), so (1, 1, 1) is XYZ row 0 column 1 at zoom 1.
        const QString breakTwo = QStringLiteral(
            "import sqlite3, sys\n"
            "db = sqlite3.connect(sys.argv[1])\n"
            "for z, x, y in ((1, 1, 1), (0, 0, 0)):\n"
            "    db.execute('UPDATE tiles SET tile_data = ? WHERE zoom_level = ? AND "
            "tile_column = ? AND tile_row = ?', (b'\\x89PNG cut short', z, x, y))\n"
            "db.commit()\n");
        QCOMPARE(runProgram("python3", {"-c", breakTwo, path}), 0);
        const Run info = run({"info", path});
        QCOMPARE(info.code, 0);
        // The unreadable tiles must be the last part of info, sorted by zoom, although the script
        // changes zoom 1 first.
        QVERIFY2(info.out.endsWith("tiles not readable as images: 2\n"
                                   "  zoom 0 row 0 column 0\n"
                                   "  zoom 1 row 0 column 1\n"),
                 info.out.constData());
    }

    // list gives XYZ rows, get takes them: the bytes are those stored at the TMS row
    // 2^zoom - 1 - row, read by another program.
    void listAndGetOnMbtilesUseXyzRows()
    {
        if (!hasGdalAndPython()) {
            QSKIP("GDAL writes the MBTiles fixture");
        }
        QTemporaryDir dir;
        const QString path = gdalMbtiles(dir);
        QVERIFY(!path.isEmpty());
        const Run list = run({"list", path});
        QCOMPARE(list.code, 0);
        // A fixture of two zoom levels lists 1 + 4 tiles.
        const QList<QByteArray> lines = list.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 5);
        // Zoom 0 is listed first. Its size field is taken from the line itself because the PNG
        // length is not fixed.
        QCOMPARE(lines.first(), QByteArray("0\t0\t0\t") + lines.first().split('\t').at(3) + "\t0");
        QSet<QByteArray> differentTiles;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.split('\t');
            QCOMPARE(fields.size(), 5);
            // For MBTiles the level is the zoom, so the fifth field repeats the first.
            QCOMPARE(fields.at(4), fields.at(0));
            const int zoom = fields.at(0).toInt();
            const Run get = run({"get", path, fields.at(0), fields.at(1), fields.at(2)});
            QCOMPARE(get.code, 0);
            QCOMPARE(QByteArray::number(get.out.size()), fields.at(3));
            // For example, zoom 1 XYZ row 0 is TMS row 2 - 1 - 0 = 1.
            const int tmsRow = (1 << zoom) - 1 - fields.at(1).toInt();
            QCOMPARE(get.out, tileByPython(path, zoom, tmsRow, fields.at(2).toInt()));
            differentTiles << get.out;
        }
        // Red north, blue and yellow south: the rows cannot be swapped unnoticed.
        QVERIFY(QImage::fromData(run({"get", path, "1", "0", "0"}).out).pixel(9, 9) ==
                qRgb(255, 0, 0));
        QVERIFY(QImage::fromData(run({"get", path, "1", "1", "1"}).out).pixel(9, 9) ==
                qRgb(255, 255, 0));
        // Zoom 1 has rows 0 and 1 only, so row 2 is a missing tile with exit code 1, not an
        // argument error.
        QCOMPARE(run({"get", path, "1", "2", "0"}).code, 1);
    }

    // Each script is pasted between the sqlite3 connect and the commit that mbtilesRefusals adds.
    void mbtilesRefusals_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("message");
        // The metadata says pbf and the tiles table exists but is empty, so the refusal comes from
        // the format and not from missing tiles.
        QTest::newRow("vector tiles")
            << QByteArray("db.execute('CREATE TABLE metadata (name, value)')\n"
                          "db.execute(\"INSERT INTO metadata VALUES ('format', 'pbf')\")\n"
                          "db.execute('CREATE TABLE tiles (zoom_level, tile_column, tile_row, "
                          "tile_data)')\n")
            << "vector tiles (pbf) cannot be drawn";
        QTest::newRow("no tiles table")
            << QByteArray("db.execute('CREATE TABLE metadata (name, value)')\n")
            << "not an MBTiles file: no tiles table";
    }

    void mbtilesRefusals()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, message);
        // Only Python is needed here, because the fixture is written by sqlite3 alone.
        if (QStandardPaths::findExecutable("python3").isEmpty()) {
            QSKIP("Python's sqlite3 module writes the fixture");
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("refused.mbtiles");
        // The script's exit code is checked first, so a failed fixture is not mistaken for a
        // refusal.
        QCOMPARE(runProgram("python3", {"-c",
                                        "import sqlite3, sys\ndb = sqlite3.connect(sys.argv[1])\n" +
                                            QString::fromUtf8(script) + "db.commit()\n",
                                        path}),
                 0);
        const Run info = run({"info", path});
        // Both refusals must exit with code 2 and name their reason on standard error.
        QCOMPARE(info.code, 2);
        QVERIFY2(info.err.contains(message), qPrintable(info.err));
    }

    // A damaged MBTiles file is told as SQLite tells it: info runs SQLite's integrity check
    // and fails naming it; list shows the tiles and then fails the same way; get of a tile
    // either gives the stored bytes or fails naming the damage, never "no tile".
    void damagedMbtilesIsTold()
    {
        if (!hasGdalAndPython()) {
            QSKIP("GDAL writes the basemap");
        }
        QTemporaryDir dir;
        QString original;
        // The sound copy comes back through the pointer, and it must pass info, which shows that
        // the failures come from the damage.
        const QString damaged = damagedMbtiles(dir, &original);
        QVERIFY(!damaged.isEmpty());
        // SQLite's own text for a corrupt database file.
        const QString malformed = "database disk image is malformed";
        QCOMPARE(run({"info", original}).code, 0);
        const Run info = run({"info", damaged});
        QCOMPARE(info.code, 1);
        // The message names the file and the failed integrity check, then adds more detail after "
        // (", all on one line.
        QVERIFY2(info.err.startsWith("tilepkg: " + damaged +
                                     ": the integrity check failed: " + malformed + " (") &&
                     info.err.count('\n') == 1,
                 qPrintable(info.err));
        // info prints nothing before failing. list is only checked for its error line.
        QCOMPARE(info.out, QByteArray());
        const Run list = run({"list", damaged});
        QCOMPARE(list.code, 1);
        QVERIFY2(list.err.contains(malformed) && list.err.count('\n') == 1, qPrintable(list.err));
        // Tile places come from the sound copy, since list of the damaged file does not finish.
        const Run sound = run({"list", original});
        QCOMPARE(sound.code, 0);
        int told = 0;
        for (const QByteArray& line : sound.out.trimmed().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            const QStringList place{fields.at(0), fields.at(1), fields.at(2)};
            const Run get = run(QStringList{"get", damaged} + place);
            // A tile that still reads must be byte for byte the one in the sound copy.
            if (get.code == 0) {
                QCOMPARE(get.out, run(QStringList{"get", original} + place).out);
                continue;
            }
            ++told;
            QCOMPARE(get.code, 1);
            // The whole error text is compared, so a failing get cannot report "no tile" instead
            // of the damage.
            QCOMPARE(get.err, QString("tilepkg: %1: cannot read the tile at level %2 row %3 column "
                                      "%4: %5\n")
                                  .arg(damaged, place.at(0), place.at(1), place.at(2), malformed));
        }
        // At least one tile must meet the damage, or the error path of get went untested.
        QVERIFY(told > 0);
    }

    // The built-in world tiles packed into one file that GDAL reads as MBTiles, with each
    // tile at its TMS row (checked by Python against the folder's files).
    void packTheBuiltInWorldTiles()
    {
        if (!hasGdalAndPython()) {
            QSKIP("gdalinfo and Python's sqlite3 module check the packed file");
        }
        // Zooms 0 to 2 hold 1 + 4 + 16 = 21 tiles.
        const QString folder =
            QStringLiteral(PELAGRIN_SOURCE_DIR "/survey-logger/gui/offline_tiles");
        QTemporaryDir dir;
        const QString path = dir.filePath("world.mbtiles");
        const Run pack = run({"pack", folder, path});
        QCOMPARE(pack.code, 0);
        // pack prints a single summary line of the tile count, the zoom range and the output path.
        QCOMPARE(pack.out, QByteArray("21 tiles, zooms 0-2 -> ") + path.toUtf8() + "\n");

        QByteArray gdal;
        QCOMPARE(runProgram("gdalinfo", {path}, &gdal), 0);
        // At zoom 2 the world is 4 x 256 = 1024 px square. Zooms 1 and 0 appear to GDAL as
        // overviews of 512 and 256 px.
        for (const char* line : {"Driver: MBTiles/MBTiles", "Size is 1024, 1024", "minzoom=0",
                                 "maxzoom=2", "Overviews: 512x512, 256x256"}) {
            QVERIFY2(gdal.contains(line), line);
        }

        // Each file name carries z-x-y between a fixed prefix and a four-character extension. The
        // script looks each tile up at TMS row 2^z - 1 - y and counts the missing or different
        // ones.
        const QString script = QStringLiteral(
            "import os, sqlite3, sys\n"
            "db = sqlite3.connect(sys.argv[1])\n"
            "meta = dict(db.execute('SELECT name, value FROM metadata'))\n"
            "print(meta['name'], meta['format'], meta['type'], meta['minzoom'], meta['maxzoom'])\n"
            "print(' '.join('%.4f' % float(v) for v in meta['bounds'].split(',')))\n"
            "wrong = 0\n"
            "for name in os.listdir(sys.argv[2]):\n"
            "    z, x, y = (int(n) for n in name[len('osm_100-l-3-'):-4].split('-'))\n"
            "    row = db.execute('SELECT tile_data FROM tiles WHERE zoom_level = ? AND "
            "tile_column = ? AND tile_row = ?', (z, x, 2 ** z - 1 - y)).fetchone()\n"
            "    wrong += row is None or row[0] != open(os.path.join(sys.argv[2], name), "
            "'rb').read()\n"
            "print(db.execute('SELECT count(*) FROM tiles').fetchone()[0], 'tiles', wrong, "
            "'wrong')\n");
        QByteArray checked;
        QCOMPARE(runProgram("python3", {"-c", script, path, folder}, &checked), 0);
        // Name, format, type and the zoom range come from the metadata table, and the bounds are
        // rounded to four decimals.
        QCOMPARE(checked, QByteArray("offline_tiles png baselayer 0 2\n"
                                     "-180.0000 -85.0511 180.0000 85.0511\n"
                                     "21 tiles 0 wrong\n"));
    }

    // The existing file holds four known bytes, so any overwrite or truncation shows up.
    void packNeverOverwritesAndLeavesNothingWhenItFails()
    {
        const QString folder =
            QStringLiteral(PELAGRIN_SOURCE_DIR "/survey-logger/gui/offline_tiles");
        QTemporaryDir dir;
        const QString existing = dir.filePath("existing.mbtiles");
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        const Run again = run({"pack", folder, existing});
        QCOMPARE(again.code, 2);
        QVERIFY2(again.err.contains("exists already, not overwritten"), qPrintable(again.err));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));

        const QString fromEmpty = dir.filePath("empty.mbtiles");
        // The no-tiles folder is never created. pack must exit with code 2 and must not leave an
        // output file behind.
        const Run empty = run({"pack", dir.filePath("no-tiles"), fromEmpty});
        QCOMPARE(empty.code, 2);
        QVERIFY(!QFile::exists(fromEmpty));
    }

    // The manual page, made by help2man from --help as the package makes it and read by
    // man: its synopsis gives one line per command form.
    void manualPageSynopsisHasALinePerCommand()
    {
        QString error;
        const QStringList synopsis = manualPageSynopsis(
            TILEPKG_EXECUTABLE,
            "check, list and extract the tiles of a tile package or MBTiles basemap", &error);
        // The helper's error starts with this text when the tools are missing, so only that case
        // skips and any other empty result fails.
        if (synopsis.isEmpty() && error.startsWith("help2man and man")) {
            QSKIP(qPrintable(error));
        }
        QVERIFY2(!synopsis.isEmpty(), qPrintable(error));
        const QStringList forms{
            "tilepkg info FILE",
            "tilepkg list FILE",
            "tilepkg get FILE LEVEL ROW COL",
            "tilepkg pack FOLDER OUT.mbtiles",
        };
        // There must be exactly four lines, in this order, each matched by its start because
        // options may follow.
        QCOMPARE(synopsis.size(), forms.size());
        for (qsizetype i = 0; i < forms.size(); ++i) {
            QVERIFY2(synopsis.at(i).startsWith(forms.at(i)), qPrintable(synopsis.at(i)));
        }
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication.
QTEST_GUILESS_MAIN(TestTilepkg)
#include "tst_Tilepkg.moc"
