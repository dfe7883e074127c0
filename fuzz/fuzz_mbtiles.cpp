// An MBTiles file opened as the map opens a basemap: its metadata, zooms, bounds and
// tiles listed, looked up, read and decoded, and the map's sourcing of tiles above and
// below its zooms. A damaged file (an index that misses rows) may list tiles that its
// look-ups do not find, so only crashes and refusals without a reason are faults.
#include "FuzzEnvironment.h"
#include "MbtilesFile.h"
#include "MbtilesTileSource.h"

namespace {

constexpr int tilesRead = 16;
constexpr int tilesListed = 1 << 12;

void readTiles(const MbtilesFile& file, const MbtilesTileSource& source)
{
    QList<MbtilesFile::StoredTile> listed;
    file.forEachTile([&listed](const MbtilesFile::StoredTile& tile) {
        if (listed.size() < tilesListed) {
            listed.append(tile);
        }
    });
    for (qsizetype i = 0; i < listed.size() && i < tilesRead; ++i) {
        const MbtilesFile::StoredTile& tile = listed.at(i);
        file.contains(tile.key);
        file.tile(tile.key);
        source.read(tile.key);
        source.describe(tile.key);
        source.sourceFor({tile.key.z + 1, tile.key.x * 2, tile.key.y * 2});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment& environment = FuzzEnvironment::instance();
    const QString path =
        environment.writeFile(QStringLiteral("map.mbtiles"), FuzzEnvironment::bytesOf(data, size));
    if (path.isEmpty()) {
        return 0;
    }
    QString error;
    const std::shared_ptr<const MbtilesFile> file = MbtilesFile::open(path, &error);
    if (!file) {
        FuzzEnvironment::require(!error.isEmpty(), "a file refused without a reason");
        return 0;
    }
    file->format();
    file->bounds();
    file->tileCount();
    const MbtilesTileSource source(file);
    FuzzEnvironment::require(source.tilePixels() > 0, "tiles without a size");
    source.sourceFor({file->maxZoom() + 2, 0, 0});
    source.sourceFor({MbtilesFile::deepestZoom, 1, 1});
    readTiles(*file, source);
    return 0;
}
