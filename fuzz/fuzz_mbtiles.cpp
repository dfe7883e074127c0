// An MBTiles file opened as the map opens a basemap: its metadata, zooms, bounds and
// tiles listed, looked up, read and decoded, and the map's sourcing of tiles above and
// below its zooms. Every listed tile can be looked up and one read has the listed size.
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
        FuzzEnvironment::require(file.contains(tile.key), "a listed tile that cannot be looked up");
        const std::optional<QByteArray> bytes = file.tile(tile.key);
        FuzzEnvironment::require(bytes.has_value(), "a listed tile that cannot be read");
        FuzzEnvironment::require(bytes->size() == tile.size, "a tile of another size");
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
