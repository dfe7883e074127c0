// A tile package file (see PackageInput for the two ways an input gives one) opened as
// the map does: its levels, tiling scheme and extent, its tiles listed, counted, looked
// up and read, and the read tiles checked for damage and repaired as before decoding.
// Every tile the package lists can be looked up, and one read has the listed size.
#include "FuzzEnvironment.h"
#include "PackageInput.h"
#include "TileImageBytes.h"
#include "TilePackage.h"

namespace {

constexpr int tilesRead = 64;
constexpr int tilesListed = 1 << 16;

void useScheme(const TilePackageScheme& scheme)
{
    for (const TilePackageScheme::Level& level : scheme.levels) {
        FuzzEnvironment::require(scheme.levelOf(level.level) != nullptr, "a level not found");
        const int zoom = scheme.webZoomOf(level);
        FuzzEnvironment::require(zoom >= -1 && zoom <= 30, "a web zoom out of range");
        scheme.webTileOffset(level);
    }
    scheme.extentInDegrees();
}

void readTiles(const TilePackage& package)
{
    QList<TilePackage::StoredTile> listed;
    package.forEachTile([&](const TilePackage::StoredTile& tile) {
        if (listed.size() < tilesListed) {
            listed.append(tile);
        }
    });
    FuzzEnvironment::require(package.tileCount() >= listed.size(), "tiles listed but not counted");
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const TilePackage::StoredTile& tile = listed.at(i);
        FuzzEnvironment::require(package.contains(tile.level, tile.row, tile.column),
                                 "a listed tile that cannot be looked up");
        if (i >= tilesRead) {
            continue;
        }
        const std::optional<QByteArray> bytes = package.tile(tile.level, tile.row, tile.column);
        if (bytes) {
            FuzzEnvironment::require(bytes->size() == tile.size, "a tile of another size");
            const std::optional<QByteArray> usable = TileImageBytes::usable(*bytes);
            FuzzEnvironment::require(!usable || TileImageBytes::kindOf(*usable) !=
                                                    TileImageBytes::Kind::Damaged,
                                     "a repaired tile that is still damaged");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment& environment = FuzzEnvironment::instance();
    const QString path = environment.path(QStringLiteral("package.tpkx"));
    if (!PackageInput::write(FuzzEnvironment::bytesOf(data, size), path)) {
        return 0;
    }
    QString error;
    const std::unique_ptr<TilePackage> package = TilePackage::open(path, &error);
    if (!package) {
        FuzzEnvironment::require(!error.isEmpty(), "a package refused without a reason");
        return 0;
    }
    package->configurationKind();
    package->storageName();
    useScheme(package->scheme());
    for (const int level : package->storedLevels()) {
        package->tileCount(level);
        package->contains(level, 0, 0);
        package->tile(level, 0, 0);
    }
    readTiles(*package);
    package->brokenIndexEntries();
    return 0;
}
