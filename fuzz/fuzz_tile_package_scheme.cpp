// The tiling-scheme readers of tile packages on any text, without the archive around
// them: as a ".tpkx" package's root.json, as a ".tpk" package's conf.xml and as its
// conf.cdi; each scheme read is then asked for its web zooms, grid offsets, extent and
// whether it keeps within the bounds a package is read within.
#include "FuzzEnvironment.h"
#include "TilePackageScheme.h"

namespace {

void use(const std::optional<TilePackageScheme>& scheme, const QString& error)
{
    if (!scheme) {
        FuzzEnvironment::require(!error.isEmpty(), "a scheme refused without a reason");
        return;
    }
    scheme->isWebMercator();
    for (const TilePackageScheme::Level& level : scheme->levels) {
        const int zoom = scheme->webZoomOf(level);
        FuzzEnvironment::require(zoom >= -1 && zoom <= 30, "a web zoom out of range");
        scheme->webTileOffset(level);
        scheme->levelOf(level.level);
    }
    scheme->extentInDegrees();
    scheme->outOfBoundsReason();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    const QByteArray text = FuzzEnvironment::bytesOf(data, size);
    QString error;
    use(TilePackageScheme::fromRootJson(text, &error), error);
    error.clear();
    use(TilePackageScheme::fromConfXml(text, &error), error);
    TilePackageScheme::extentFromConfCdi(text);
    return 0;
}
