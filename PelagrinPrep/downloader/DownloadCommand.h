#pragma once

#include <optional>
#include <QStringList>
#include <QTextStream>

// PelagrinPrep --download: fills a tile folder or an MBTiles file for a box and zoom range
// without a window (over SSH on the ship's server, say), printing progress as
// "current/total" lines and a summary line; the exit status is 0 only when every tile is
// in the folder or file, and when a tile failed one line on stderr says how many and why
// the first did.
class DownloadCommand
{
public:
    struct Options
    {
        double north = 0;
        double south = 0;
        double east = 0;
        double west = 0;
        int minZoom = 0;
        int maxZoom = 0;
        // A tile-cache folder, or an MBTiles file when it ends in ".mbtiles".
        QString target;
        QString serviceTemplate;
    };

    static constexpr int deepestZoom = 19;

    static QString usage();
    // Whether the command line asks for this command (or its help) rather than the window.
    static bool isRequested(const QStringList& arguments);
    // The options of a command line (program name first); nothing, with a one-line
    // reason, when it is not a valid download.
    static std::optional<Options> parse(const QStringList& arguments, QString* error);
    static int run(const Options& options, QTextStream& out, QTextStream& err);
};
