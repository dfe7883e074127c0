/*
 * Serves a tile package's levels as Web Mercator zoom tiles. The constructor maps each level that
 * has a web zoom to that zoom, and to the grid offset of web tile 0,0. placeOf uses those maps to
 * turn a web tile key into the package's level, row and column. sourceFor climbs to the nearest
 * level whose covering tile the package contains, read decodes one tile's bytes, and describe
 * names a tile's place for messages.
 */
#include "TilePackageTileSource.h"

#include "TileImageBytes.h"

#include <algorithm>
#include <QBuffer>
#include <QImageReader>

TilePackageTileSource::TilePackageTileSource(std::shared_ptr<const TilePackage> package)
    : m_package(std::move(package))
{
    const TilePackageScheme& scheme = m_package->scheme();
    for (const TilePackageScheme::Level& level : scheme.levels) {
        const int zoom = scheme.webZoomOf(level);
        // When two levels give the same zoom, the first in the scheme's list keeps it; both maps
        // are filled together, so every zoom with a level also has an offset.
        if (zoom >= 0 && !m_levelByZoom.contains(zoom)) {
            m_levelByZoom.insert(zoom, level.level);
            m_offsetByZoom.insert(zoom, scheme.webTileOffset(level));
        }
    }
}

QList<int> TilePackageTileSource::webZooms() const
{
    QList<int> zooms = m_levelByZoom.keys();
    // QHash keys come in no set order, hence the sort.
    std::sort(zooms.begin(), zooms.end());
    return zooms;
}

qsizetype TilePackageTileSource::tileCount() const
{
    qsizetype count = 0;
    // Only levels that serve a zoom are counted, since placeOf reaches no other level.
    for (const int level : std::as_const(m_levelByZoom)) {
        count += m_package->tileCount(level);
    }
    return count;
}

std::optional<TilePackageTileSource::Place> TilePackageTileSource::placeOf(const TileKey& key) const
{
    const auto level = m_levelByZoom.constFind(key.z);
    if (level == m_levelByZoom.constEnd()) {
        return std::nullopt;
    }
    const QPoint offset = m_offsetByZoom.value(key.z);
    // With offset (2, 1) and key x 5, y 3, the place is row 3 + 1 = 4, column 5 + 2 = 7.
    return Place{level.value(), key.y + offset.y(), key.x + offset.x()};
}

std::optional<TileSource::Sourcing> TilePackageTileSource::sourceFor(const TileKey& wanted) const
{
    // The package's tile size is passed as the covering tile's pixels, so the part found is
    // measured in the package tile's own pixels.
    return nearestCovering(wanted, m_package->scheme().tileSize, [this](const TileKey& key) {
        const std::optional<Place> place = placeOf(key);
        return place && m_package->contains(place->level, place->row, place->column);
    });
}

QImage TilePackageTileSource::read(const TileKey& key) const
{
    const std::optional<Place> place = placeOf(key);
    const std::optional<QByteArray> stored =
        place ? m_package->tile(place->level, place->row, place->column) : std::nullopt;
    // Bytes that TileImageBytes::usable turns down give a null image, just as a missing tile does.
    const std::optional<QByteArray> bytes = stored ? TileImageBytes::usable(*stored) : std::nullopt;
    if (!bytes) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit caps the decoded image's memory, so a tile claiming huge dimensions fails to read
    // instead of allocating.
    reader.setAllocationLimit(imageMegabytesAllowed);
    // A failed read gives a null image, and converting a null image keeps it null, so each failure
    // ends in the same null result.
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QString TilePackageTileSource::describe(const TileKey& key) const
{
    const std::optional<Place> place = placeOf(key);
    if (!place) {
        return m_package->path();
    }
    return QStringLiteral("%1 level %2 row %3 column %4")
        .arg(m_package->path())
        .arg(place->level)
        .arg(place->row)
        .arg(place->column);
}
