// tilepkg: checks a tile package (.tpk, .tpkx) or an MBTiles basemap (.mbtiles) before
// sailing, lists its tiles and extracts one tile's stored bytes.
#include "MbtilesPacker.h"
#include "MbtilesReport.h"
#include "PackageReport.h"

#include <cstdio>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

// Printed to standard output with exit 0 when --help or -h appears anywhere among the arguments,
// and to standard error with exit 2 when the command is unknown or has the wrong number of
// arguments.
const char* const usage =
    "Usage: tilepkg info FILE\n"
    "  or:  tilepkg list FILE\n"
    "  or:  tilepkg get FILE LEVEL ROW COL\n"
    "  or:  tilepkg pack FOLDER OUT.mbtiles\n"
    "\n"
    "FILE is a tile package (.tpk, .tpkx) or an MBTiles file (.mbtiles);\n"
    "for MBTiles the level is the zoom and ROW the XYZ row (0 at the north).\n"
    "\n"
    "info  format, tile format, levels (web zoom, scale, tiles), extent in\n"
    "      degrees and damaged tiles; for MBTiles first SQLite's integrity\n"
    "      check (exit 1 naming what it found in a damaged file)\n"
    "list  one line per stored tile: level, row, column, size in bytes,\n"
    "      web zoom of the level (-1: none), tab-separated; for MBTiles then\n"
    "      SQLite's integrity check (exit 1 naming what it found)\n"
    "get   writes the stored tile's bytes to standard output; exit 1 when\n"
    "      there is no such tile or it cannot be read (saying why)\n"
    "pack  writes the tiles of a tile-cache folder (osm_100-l-3-ZOOM-COLUMN-ROW.png)\n"
    "      into a new MBTiles file; an existing OUT is never overwritten\n";

// Exit code 2 marks usage, argument, open and write errors, so scripts can tell them apart from
// exit 1 (no such tile, or a damaged file).
int fail(const QString& message)
{
    std::fputs(qPrintable(QStringLiteral("tilepkg: %1\n").arg(message)), stderr);
    return 2;
}

// Each value is appended before it is checked, so on false the list ends with the rejected value.
// Text such as "3a" or "-1" fails. An empty list of texts gives true and adds nothing.
bool toNumbers(const QStringList& texts, QList<int>* numbers)
{
    for (const QString& text : texts) {
        bool ok = false;
        numbers->append(text.toInt(&ok));
        if (!ok || numbers->last() < 0) {
            return false;
        }
    }
    return true;
}

using TileAt = std::function<std::optional<QByteArray>(int level, int row, int column)>;

// The place is LEVEL, ROW, COL in the order given on the command line. It reaches tileAt
// unchanged, so for "get F 4 7 2" tileAt(4, 7, 2) is called.
int get(const TileAt& tileAt, const QStringList& place)
{
    QList<int> numbers;
    if (!toNumbers(place, &numbers)) {
        return fail("LEVEL, ROW and COL must be whole numbers of 0 or more");
    }
    const std::optional<QByteArray> bytes = tileAt(numbers.at(0), numbers.at(1), numbers.at(2));
    if (!bytes) {
        std::fputs(qPrintable(QStringLiteral("tilepkg: no tile at level %1 row %2 column %3\n")
                                  .arg(numbers.at(0))
                                  .arg(numbers.at(1))
                                  .arg(numbers.at(2))),
                   stderr);
        return 1;
    }
    // The tile's bytes are written through a QFile opened on the C stdout handle, and a short
    // write counts as failure (exit 2).
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(*bytes) != bytes->size()) {
        return fail("could not write the tile to standard output");
    }
    return 0;
}

// On success the summary goes to standard output, e.g. "12 tiles, zooms 0-2 -> out.mbtiles". On
// failure the packer's own error text is reported with exit 2.
int pack(const QString& folder, const QString& out)
{
    MbtilesPacker::Result result;
    QString error;
    if (!MbtilesPacker(folder).pack(out, &result, &error)) {
        return fail(error);
    }
    std::fputs(qPrintable(QStringLiteral("%1 tiles, zooms %2-%3 -> %4\n")
                              .arg(result.tiles)
                              .arg(result.minZoom)
                              .arg(result.maxZoom)
                              .arg(out)),
               stdout);
    return 0;
}

// Any command other than "info" writes the list. Only "info" and "list" reach here, because "get"
// returns earlier.
template <typename Report> void writeReport(const Report& report, const QString& command)
{
    QTextStream out(stdout);
    if (command == "info") {
        report.writeInfo(out);
    } else {
        report.writeList(out);
    }
}

// A file that SQLite cannot read as it should (damaged): one line naming SQLite's message.
int damaged(const QString& path, const QString& what, const QString& why)
{
    std::fputs(qPrintable(QStringLiteral("tilepkg: %1: %2: %3\n").arg(path, what, why)), stderr);
    return 1;
}

// ROW goes in as the key's third value and COL as its second, matching how the message below reads
// back z, y and x as level, row and column.
int getFromMbtiles(const MbtilesFile& file, const QStringList& place)
{
    QList<int> numbers;
    if (!toNumbers(place, &numbers)) {
        return fail("LEVEL, ROW and COL must be whole numbers of 0 or more");
    }
    const TileKey key{numbers.at(0), numbers.at(2), numbers.at(1)};
    const MbtilesFile::Lookup found = file.lookUpTile(key);
    // A read failure or a concurrent writer means the file cannot be trusted for this tile. That
    // gives exit 1 with the reason, not the "no tile" message.
    if (found.outcome == MbtilesFile::Outcome::Failed ||
        found.outcome == MbtilesFile::Outcome::Busy) {
        return damaged(file.path(),
                       QStringLiteral("cannot read the tile at level %1 row %2 column %3")
                           .arg(key.z)
                           .arg(key.y)
                           .arg(key.x),
                       found.outcome == MbtilesFile::Outcome::Busy
                           ? QStringLiteral("another program is writing to the file")
                           : found.error);
    }
    // The tile is looked up only once. The lambda ignores its arguments and hands back that
    // result, so get only reparses the place (already known valid), reports any outcome other than
    // Found as "no tile", and writes the bytes.
    return get(
        [&found](int, int, int) -> std::optional<QByteArray> {
            return found.outcome == MbtilesFile::Outcome::Found
                       ? std::optional<QByteArray>(found.bytes)
                       : std::nullopt;
        },
        place);
}

// An open failure exits 2. For "info" the integrity check runs before anything is printed, so a
// damaged file prints no report. For "list" the check runs only after the listing.
int runOnMbtiles(const QString& command, const QStringList& arguments)
{
    QString error;
    const std::unique_ptr<MbtilesFile> file = MbtilesFile::open(arguments.at(1), &error);
    if (!file) {
        return fail(QStringLiteral("%1: %2").arg(arguments.at(1), error));
    }
    if (command == "get") {
        return getFromMbtiles(*file, arguments.mid(2));
    }
    if (command == "info") {
        const QString problem = file->integrityProblem();
        if (!problem.isEmpty()) {
            return damaged(file->path(), QStringLiteral("the integrity check failed"), problem);
        }
    }
    QTextStream out(stdout);
    const MbtilesReport report(*file);
    // Both writers return a description of the tiles they could not read, or empty text when every
    // tile was read.
    const QString unread = command == "info" ? report.writeInfo(out) : report.writeList(out);
    // Flushing here makes the report appear on standard output before any damage line is written
    // to standard error.
    out.flush();
    if (!unread.isEmpty()) {
        return damaged(file->path(), QStringLiteral("cannot read every tile"), unread);
    }
    // The list shows what the file holds; then whether all of it can be read.
    const QString problem = command == "list" ? file->integrityProblem() : QString();
    return problem.isEmpty()
               ? 0
               : damaged(file->path(), QStringLiteral("the integrity check failed"), problem);
}

// Tile packages get no integrity check. After the report the exit code is always 0.
int runOnPackage(const QString& command, const QStringList& arguments)
{
    QString error;
    const std::unique_ptr<TilePackage> package = TilePackage::open(arguments.at(1), &error);
    if (!package) {
        return fail(QStringLiteral("%1: %2").arg(arguments.at(1), error));
    }
    if (command == "get") {
        // The package is captured by reference, which holds because get calls the lambda before
        // this function returns.
        return get([&package](int level, int row,
                              int column) { return package->tile(level, row, column); },
                   arguments.mid(2));
    }
    writeReport(PackageReport(*package), command);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Drops the program name, so index 0 is the command.
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.contains("--help") || arguments.contains("-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    const QString command = arguments.value(0);
    // The expected counts are: "get" takes the command, FILE, LEVEL, ROW and COL (5); "pack" takes
    // the command, FOLDER and OUT (3); "info" and "list" take the command and FILE (2). An unknown
    // command also gets 2 but fails the name check below.
    const qsizetype wanted = command == "get" ? 5 : command == "pack" ? 3 : 2;
    if ((command != "info" && command != "list" && command != "get" && command != "pack") ||
        arguments.size() != wanted) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (command == "pack") {
        return pack(arguments.at(1), arguments.at(2));
    }
    // The format is chosen by extension alone, ignoring case, so "Chart.MBTILES" is read as
    // MBTiles. Every other name is opened as a tile package.
    if (arguments.at(1).endsWith(QLatin1String(".mbtiles"), Qt::CaseInsensitive)) {
        return runOnMbtiles(command, arguments);
    }
    return runOnPackage(command, arguments);
}
