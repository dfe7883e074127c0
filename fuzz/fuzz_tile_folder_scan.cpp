// Tile-cache folder names: each line of the input is a file name, parsed as a tile name
// and taken into a scan; the first names are also made as real files in a folder that
// the map configuration is pointed at, as when the user picks a tile folder. A tile
// name has a zoom of at most 30, and the extent of the tiles lies on the globe; the
// folder's scan agrees with the names' scan.
#include "FuzzEnvironment.h"
#include "map/MapConfiguration.h"
#include "map/TileFolderScan.h"

#include <QDir>
#include <QFile>

namespace {

constexpr int namesMadeAsFiles = 24;

void requireOnTheGlobe(const TileFolderScan& scan)
{
    if (scan.minLat > scan.maxLat) {
        return; // no tile beyond zoom 0
    }
    FuzzEnvironment::require(scan.minLat >= -90 && scan.maxLat <= 90 && scan.minLon >= -180 &&
                                 scan.maxLon <= 180 && scan.minLon <= scan.maxLon,
                             "a tile extent off the globe");
}

bool usableFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
           name.toUtf8().size() <= 255;
}

TileFolderScan scanNames(const QStringList& names)
{
    TileFolderScan scan;
    for (const QString& name : names) {
        TileFolderScan::TileName tile;
        if (TileFolderScan::parse(name, &tile) == TileFolderScan::Name::Tile) {
            FuzzEnvironment::require(tile.z >= 0 && tile.z <= TileFolderScan::deepestZoom,
                                     "a tile name with a zoom out of range");
            scan.add(tile);
        }
    }
    return scan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment& environment = FuzzEnvironment::instance();
    const QStringList lines = QString::fromUtf8(FuzzEnvironment::bytesOf(data, size))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    requireOnTheGlobe(scanNames(lines));

    const QString folder = environment.path(QStringLiteral("tiles"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QStringList made;
    for (const QString& name : lines) {
        if (made.size() < namesMadeAsFiles && usableFileName(name) && !made.contains(name) &&
            QFile(folder + QLatin1Char('/') + name).open(QIODevice::WriteOnly)) {
            made << name;
        }
    }
    const TileFolderScan expected = scanNames(made);
    MapConfiguration configuration;
    configuration.setTilePath(QStringLiteral("file://") + folder);
    FuzzEnvironment::require(configuration.minZoom() == expected.minZoom &&
                                 configuration.maxZoom() == expected.maxZoom,
                             "the folder's zoom levels differ from its names'");
    configuration.setOfflineMode(true);
    configuration.limitZoom(configuration.recenterZoomLevel());
    return 0;
}
