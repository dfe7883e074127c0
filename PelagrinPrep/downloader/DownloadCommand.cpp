/*
 * Parses the --download command line into Options, checking each option in turn and stopping at
 * the first error, then runs a download and prints its progress and summary. parseBox and
 * parseZooms fill Options from the option values, while DownloadBox and TileService decide whether
 * the box and the service template are usable. run drives a TileManager, which blocks until the
 * download ends, and prints each of its progress signals as a line.
 */
#include "DownloadCommand.h"

#include "DownloadBox.h"
#include "TileDownloadPlan.h"
#include "TileManager.h"

#include <QCommandLineParser>

namespace {

// The value must be exactly four comma-separated numbers, each with optional surrounding
// whitespace, in the order north, south, east, west; options changes only when all four parse, so
// "60, 50,10,-5" gives north 60, south 50, east 10 and west -5.
bool parseBox(const QString& text, DownloadCommand::Options* options)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 4) {
        return false;
    }
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toDouble(&ok);
        if (!ok) {
            return false;
        }
    }
    options->north = values[0];
    options->south = values[1];
    options->east = values[2];
    options->west = values[3];
    return true;
}

bool parseZooms(const QString& text, DownloadCommand::Options* options)
{
    // This accepts "MIN-MAX" or a single "N" meaning N-N: "3-7" gives 3 to 7 and "5" gives 5 to 5,
    // while "-1" splits into an empty part and "1" and fails, as does "7-3".
    const QStringList parts = text.split('-');
    bool minOk = false;
    bool maxOk = false;
    options->minZoom = parts.value(0).toInt(&minOk);
    options->maxZoom = parts.size() == 2 ? parts.at(1).toInt(&maxOk) : options->minZoom;
    // A single part has no MAX to parse, so it counts as parsed.
    maxOk = maxOk || parts.size() == 1;
    return parts.size() <= 2 && minOk && maxOk && options->minZoom >= 0 &&
           options->minZoom <= options->maxZoom && options->maxZoom <= DownloadCommand::deepestZoom;
}

} // namespace

QString DownloadCommand::usage()
{
    return QStringLiteral(
               "Usage: PelagrinPrep [--download NORTH,SOUTH,EAST,WEST --zoom MIN-MAX --out DIR "
               "[--service URL_TEMPLATE]]\n"
               "\n"
               "Without options the tile browser opens. With --download the tiles of the box\n"
               "(degrees; an EAST west of WEST crosses longitude 180) at the zoom levels MIN to "
               "MAX\n"
               "(0 to 19), and the world tile, are downloaded into the tile folder DIR without a\n"
               "window; an --out ending in .mbtiles is one MBTiles file instead of a folder.\n"
               "Tiles the folder or file holds are not fetched again. Progress is printed as\n"
               "current/total, then a summary; the exit status is 0 only when no tile failed.\n"
               "\n"
               "  --service URL_TEMPLATE  the tile service, with {z}, {y} and {x} in it (default:\n"
               "                          $PELAGRIN_TILE_SERVICE, the tileService setting, or\n"
               "                          %1)\n")
        .arg(TileService::defaultTemplate);
}

// Only whole arguments match, anywhere in the list, so "--download=..." in one argument does not
// match here.
bool DownloadCommand::isRequested(const QStringList& arguments)
{
    return arguments.contains("--download") || arguments.contains("--help") ||
           arguments.contains("-h");
}

std::optional<DownloadCommand::Options> DownloadCommand::parse(const QStringList& arguments,
                                                               QString* error)
{
    // Each option takes a value and the parser requires none of them, so missing options are
    // caught by the checks below.
    QCommandLineParser parser;
    parser.addOptions({{"download", "box", "NORTH,SOUTH,EAST,WEST"},
                       {"zoom", "levels", "MIN-MAX"},
                       {"out", "folder", "DIR"},
                       {"service", "service", "URL_TEMPLATE"}});
    Options options;
    // The checks run in order and the first failure sets *error, so only the last branch can
    // return options; the box is checked before the zoom, so a bad box is reported even when
    // --zoom is also wrong.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        *error =
            QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
    } else if (!parser.isSet("download") || !parseBox(parser.value("download"), &options)) {
        *error = QStringLiteral("--download needs NORTH,SOUTH,EAST,WEST in degrees");
    } else if (const QString problem =
                   DownloadBox::problemOf(options.north, options.south, options.east, options.west);
               !problem.isEmpty()) {
        *error = QStringLiteral("the box cannot be downloaded: %1").arg(problem);
    } else if (!parser.isSet("zoom") || !parseZooms(parser.value("zoom"), &options)) {
        *error = QStringLiteral("--zoom needs MIN-MAX, 0 <= MIN <= MAX <= %1").arg(deepestZoom);
    } else if (parser.value("out").isEmpty()) {
        *error = QStringLiteral("--out needs the tile folder");
    } else {
        options.target = parser.value("out");
        // The --service value, empty when absent, goes through TileService::chosenTemplate, whose
        // fallbacks the usage text lists; the chosen template must still pass isValidTemplate.
        options.serviceTemplate = TileService::chosenTemplate(parser.value("service"));
        if (TileService::isValidTemplate(options.serviceTemplate)) {
            return options;
        }
        *error = QStringLiteral("the tile service %1 is not an http(s) URL with {z}, {y} and {x}")
                     .arg(options.serviceTemplate);
    }
    return std::nullopt;
}

int DownloadCommand::run(const Options& options, QTextStream& out, QTextStream& err)
{
    // downloadTiles returns only when every tile has been handled, so the counts read below are
    // final; each progress line is printed from the signal as its tile is handled.
    TileManager manager{TileService(options.serviceTemplate)};
    QObject::connect(&manager, &TileManager::downloadProgress, [&out](int current, int total) {
        out << current << "/" << total << Qt::endl;
    });
    manager.downloadTiles(options.north, options.south, options.east, options.west, options.minZoom,
                          options.maxZoom, options.target);
    out << "fetched " << manager.fetched() << ", already present " << manager.alreadyPresent()
        << ", failed " << manager.failed() << " (" << options.target << ")" << Qt::endl;
    // Any failed tile gives exit status 1, even when most tiles were stored; the summary on out is
    // printed in both cases.
    if (manager.failed() == 0) {
        return 0;
    }
    err << "PelagrinPrep: " << manager.completionTitle()
        << "; the first failure: " << manager.firstFailure() << Qt::endl;
    return 1;
}
