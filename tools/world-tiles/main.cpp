// world-tiles: draws the fallback world map of the logger, the tiles of zoom levels 0 to
// 2 (21 tiles) in the tile-cache naming, from a GeoJSON file of land polygons.
//   world-tiles --geojson tools/world-tiles/land-110m.geojson \
//               --out survey-logger/gui/offline_tiles
#include "LandPolygons.h"
#include "WorldTileRenderer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

// Exit code 1 covers every failure, each message prefixed with "world-tiles: ".
int fail(const QString& message)
{
    QTextStream(stderr) << "world-tiles: " << message << Qt::endl;
    return 1;
}

// The name takes zoom, column and row in that order, e.g. z=2, x=3, y=1 gives
// "osm_100-l-3-2-3-1.png". This is the pattern tilepkg pack reads.
QString tileName(int z, int x, int y)
{
    return QStringLiteral("osm_100-l-3-%1-%2-%3.png").arg(z).arg(x).arg(y);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws world tiles (land and sea) from GeoJSON land polygons."));
    parser.addHelpOption();
    const QCommandLineOption geojson(QStringLiteral("geojson"),
                                     QStringLiteral("GeoJSON file of land polygons."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder for the tiles."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption maxZoom(QStringLiteral("max-zoom"),
                                     QStringLiteral("Highest zoom level (default 2)."),
                                     QStringLiteral("N"), QStringLiteral("2"));
    parser.addOptions({geojson, out, maxZoom});
    // Handles --help and rejects unknown options before the checks below.
    parser.process(app);
    if (!parser.isSet(geojson) || !parser.isSet(out)) {
        return fail(QStringLiteral("give --geojson FILE and --out DIR (see --help)"));
    }
    bool numeric = false;
    const int highest = parser.value(maxZoom).toInt(&numeric);
    // The cap bounds the work. Zooms 0 to 6 total 5461 tiles, against 21 for the default of 2.
    if (!numeric || highest < 0 || highest > 6) {
        return fail(QStringLiteral("--max-zoom must be a whole number from 0 to 6"));
    }
    QFile file(parser.value(geojson));
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("cannot read ") + file.fileName() + QStringLiteral(": ") +
                    file.errorString());
    }
    QString error;
    QList<LandPolygons::Polygon> land = LandPolygons::read(file.readAll(), &error);
    // Only a parse error stops the run. A file with no polygons passes and yields all-sea tiles.
    if (!error.isEmpty()) {
        return fail(file.fileName() + QStringLiteral(": ") + error);
    }
    const QDir folder(parser.value(out));
    // mkpath also succeeds when the folder already exists, and tiles already there are overwritten
    // by save.
    if (!QDir().mkpath(folder.path())) {
        return fail(QStringLiteral("cannot create ") + folder.path());
    }
    const WorldTileRenderer renderer(std::move(land));
    int written = 0;
    // Each zoom has 1 << z columns and rows, so z=2 draws 4 × 4 = 16 tiles.
    for (int z = 0; z <= highest; ++z) {
        for (int x = 0; x < (1 << z); ++x) {
            for (int y = 0; y < (1 << z); ++y) {
                const QString path = folder.filePath(tileName(z, x, y));
                // The first failed save stops the run, and tiles written before it stay in the
                // folder.
                if (!renderer.render(z, x, y).save(path, "PNG")) {
                    return fail(QStringLiteral("cannot write ") + path);
                }
                ++written;
            }
        }
    }
    QTextStream(stdout) << written << " tiles written to " << folder.path() << Qt::endl;
    return 0;
}
