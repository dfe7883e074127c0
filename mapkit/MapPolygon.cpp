/*
 * Holds a polygon's outer path and holes as QML variant lists and, at each placement, turns them
 * into view-pixel rings with the outer ring first.
 */
#include "MapPolygon.h"

#include "MapView.h"

namespace {

QPolygonF ringOf(const QVariantList& coordinates, const MapView& map)
{
    QPolygonF ring;
    for (const QVariant& point : coordinates) {
        const QGeoCoordinate coordinate = point.value<QGeoCoordinate>();
        // Invalid coordinates are dropped, so a ring may come back shorter than its list.
        if (coordinate.isValid()) {
            ring << map.fromCoordinate(coordinate);
        }
    }
    return ring;
}

} // namespace

void MapPolygon::setPath(const QVariantList& path)
{
    m_path = path;
    emit pathChanged();
    geometryDataChanged();
}

void MapPolygon::setHoles(const QVariantList& holes)
{
    m_holes = holes;
    emit pathChanged();
    geometryDataChanged();
}

QList<QPolygonF> MapPolygon::rings(const MapView& map) const
{
    QList<QPolygonF> rings;
    const QPolygonF outer = ringOf(m_path, map);
    // With fewer than 3 usable points there is no area, so the whole polygon, holes included,
    // draws nothing.
    if (outer.size() < 3) {
        return rings;
    }
    rings << outer;
    for (const QVariant& hole : m_holes) {
        const QPolygonF inner = ringOf(hole.toList(), map);
        // A hole with fewer than 3 usable points is skipped on its own.
        if (inner.size() >= 3) {
            rings << inner;
        }
    }
    return rings;
}
