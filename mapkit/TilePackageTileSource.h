#pragma once

#include "TilePackage.h"
#include "TileSource.h"

#include <memory>
#include <QHash>

// A tile package as the map's tile source: each level of detail that lines up with a
// Web Mercator zoom serves that zoom's tiles; a wanted tile the package lacks is drawn
// from the nearest lower level's tile that covers it. Damaged PNG tiles are repaired
// when the repair is certain and otherwise not drawn.
class TilePackageTileSource : public TileSource
{
public:
    static constexpr int imageMegabytesAllowed = 64;

    explicit TilePackageTileSource(std::shared_ptr<const TilePackage> package);

    const TilePackage& package() const { return *m_package; }
    // The web zooms the package serves, ascending.
    QList<int> webZooms() const;
    qsizetype tileCount() const override;
    std::optional<Sourcing> sourceFor(const TileKey& wanted) const override;
    QImage read(const TileKey& key) const override;
    QString describe(const TileKey& key) const override;

private:
    struct Place
    {
        int level = 0;
        int row = 0;
        int column = 0;
    };
    std::optional<Place> placeOf(const TileKey& key) const;

    std::shared_ptr<const TilePackage> m_package;
    QHash<int, int> m_levelByZoom;
    QHash<int, QPoint> m_offsetByZoom;
};
