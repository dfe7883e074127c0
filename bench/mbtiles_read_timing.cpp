// Times opening a generated 20,000-tile MBTiles file and reading every tile's bytes from
// it in one pass, as tilepkg info does to check every tile (MbtilesFile::forEachTileBytes),
// next to the sqlite3 shell loading every tile's bytes of the same file, in turn, five
// rounds, and prints the medians and their ratio (goal 1.2). Reading every tile by its
// key as the map reads them (one look-up by zoom, column and row each; look-ups close
// together share a read transaction of at most MbtilesFile::burstLimit, so that
// PelagrinPrep can write meanwhile) is timed next to the sqlite3 shell selecting the same
// tiles one by one, one statement per tile (goal 1.5). Listing the tiles with their sizes
// (as tilepkg list does) is timed on its own.
#include "MbtilesFile.h"
#include "MbtilesWriter.h"

#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int rounds = 5;
constexpr int tileCount = 20000;
constexpr int zoom = 8;

// 20,000 tiles of zoom 8, row by row from the north-west, of 2 to 14 kB as map tiles
// are, written by the writer PelagrinPrep and tilepkg use.
TileKey keyOf(int index)
{
    return {zoom, index % (1 << zoom), index / (1 << zoom)};
}

QString writeFile(const QTemporaryDir& dir, qint64* bytes)
{
    const QString path = dir.filePath("bench.mbtiles");
    QString error;
    const std::unique_ptr<MbtilesWriter> writer = MbtilesWriter::open(path, &error);
    if (!writer) {
        qFatal("%s", qPrintable(error));
    }
    QRandomGenerator random(7);
    QByteArray pool(16384, Qt::Uninitialized);
    for (char& c : pool) {
        c = char(random.generate());
    }
    *bytes = 0;
    writer->begin();
    writer->setMetadata(QStringLiteral("name"), QStringLiteral("bench"));
    writer->setMetadata(QStringLiteral("format"), QStringLiteral("png"));
    for (int i = 0; i < tileCount; ++i) {
        const int size = 2048 + int(random.bounded(12288));
        writer->insert(keyOf(i), pool.left(size));
        *bytes += size;
    }
    if (!writer->commit()) {
        qFatal("%s", qPrintable(writer->lastError()));
    }
    return path;
}

std::unique_ptr<MbtilesFile> openFile(const QString& path)
{
    QString error;
    std::unique_ptr<MbtilesFile> file = MbtilesFile::open(path, &error);
    if (!file) {
        qFatal("%s", qPrintable(error));
    }
    return file;
}

// Opens the file and reads every tile by its key, as the map's tile source does.
double readAsTheMap(const QString& path, qint64* read)
{
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<MbtilesFile> file = openFile(path);
    *read = 0;
    for (int i = 0; i < tileCount; ++i) {
        *read += file->tile(keyOf(i)).value_or(QByteArray()).size();
    }
    return clock.nsecsElapsed() / 1e6;
}

// Opens the file and reads every tile's bytes in one pass, as tilepkg info does.
double readInOnePass(const QString& path, qint64* read)
{
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<MbtilesFile> file = openFile(path);
    *read = 0;
    file->forEachTileBytes(
        [read](const TileKey&, const QByteArray& bytes) { *read += bytes.size(); });
    return clock.nsecsElapsed() / 1e6;
}

double listTiles(const QString& path, qint64* listed)
{
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<MbtilesFile> file = openFile(path);
    *listed = 0;
    file->forEachTile([listed](const MbtilesFile::StoredTile& tile) { *listed += tile.size; });
    return clock.nsecsElapsed() / 1e6;
}

// The sqlite3 shell summing every tile's length. length() of a bare column reads only
// the row's header (a tile's bytes past the first page are never loaded), so the cast
// makes SQLite load each tile's bytes, as any reader of the tiles must.
double readWithTheShell(const QString& path, const QString& sql, qint64* read)
{
    QElapsedTimer clock;
    clock.start();
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path, sql});
    shell.waitForFinished(-1);
    const double ms = clock.nsecsElapsed() / 1e6;
    *read = shell.readAllStandardOutput().trimmed().toLongLong();
    return ms;
}

// One statement per tile, in the order the map's reading takes them, for the shell.
QString selectEachTile()
{
    QString script;
    QTextStream sql(&script);
    for (int i = 0; i < tileCount; ++i) {
        const TileKey key = keyOf(i);
        sql << "SELECT length(CAST(tile_data AS BLOB)) FROM tiles WHERE zoom_level = " << key.z
            << " AND tile_column = " << key.x << " AND tile_row = " << MbtilesFile::tmsRowOf(key)
            << ";\n";
    }
    return script;
}

// The sqlite3 shell running the statements of a script one by one; the sum of the
// numbers it prints.
double selectWithTheShell(const QString& path, const QByteArray& script, qint64* read)
{
    QElapsedTimer clock;
    clock.start();
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path});
    shell.write(script);
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const double ms = clock.nsecsElapsed() / 1e6;
    *read = 0;
    for (const QByteArray& line : shell.readAllStandardOutput().split('\n')) {
        *read += line.trimmed().toLongLong();
    }
    return ms;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    qint64 tileBytes = 0;
    const QString path = writeFile(dir, &tileBytes);
    const QString loading =
        QStringLiteral("SELECT sum(length(CAST(tile_data AS BLOB))) FROM tiles");
    const QString headersOnly = QStringLiteral("SELECT sum(length(tile_data)) FROM tiles");
    const QByteArray oneByOne = selectEachTile().toUtf8();

    QList<double> pass;
    QList<double> map;
    QList<double> shell;
    QList<double> shellHeaders;
    QList<double> shellOneByOne;
    QList<double> listing;
    for (int round = 0; round < rounds; ++round) {
        qint64 readInPass = 0;
        qint64 readByMap = 0;
        qint64 readByShell = 0;
        qint64 readFromHeaders = 0;
        qint64 selectedOneByOne = 0;
        qint64 listed = 0;
        pass << readInOnePass(path, &readInPass);
        map << readAsTheMap(path, &readByMap);
        shell << readWithTheShell(path, loading, &readByShell);
        shellHeaders << readWithTheShell(path, headersOnly, &readFromHeaders);
        shellOneByOne << selectWithTheShell(path, oneByOne, &selectedOneByOne);
        listing << listTiles(path, &listed);
        for (const qint64 read :
             {readInPass, readByMap, readByShell, readFromHeaders, selectedOneByOne, listed}) {
            if (read != tileBytes) {
                qFatal("read %lld bytes of tiles, %lld stored", read, tileBytes);
            }
        }
    }
    const double passMs = median(pass);
    const double mapMs = median(map);
    const double shellMs = median(shell);
    out << "MBTiles (" << tileCount << " tiles, " << tileBytes / 1000000
        << " MB): open and read every tile in one pass (tilepkg info) "
        << QString::number(passMs, 'f', 0) << " ms, sqlite3 loading every tile "
        << QString::number(shellMs, 'f', 0) << " ms, ratio "
        << QString::number(passMs / shellMs, 'f', 2) << " (goal 1.2)" << Qt::endl;
    const double oneByOneMs = median(shellOneByOne);
    out << "  every tile by its key as the map reads them " << QString::number(mapMs, 'f', 0)
        << " ms, sqlite3 selecting the same tiles one by one "
        << QString::number(oneByOneMs, 'f', 0) << " ms, ratio "
        << QString::number(mapMs / oneByOneMs, 'f', 2) << " (goal 1.5; "
        << QString::number(mapMs / shellMs, 'f', 2) << " of sqlite3 loading every tile)"
        << Qt::endl;
    out << "  sqlite3 summing the lengths from the rows' headers alone "
        << QString::number(median(shellHeaders), 'f', 0) << " ms, listing every tile and its size "
        << QString::number(median(listing), 'f', 0) << " ms" << Qt::endl;
    return 0;
}
