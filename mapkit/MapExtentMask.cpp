#include "MapExtentMask.h"

#include "MapView.h"
#include "WebMercator.h"

void MapExtentMask::setEdge(double& edge, double value)
{
    if (value != edge) {
        edge = value;
        emit extentChanged();
        geometryDataChanged();
    }
}

QList<QPolygonF> MapExtentMask::rings(const MapView& map) const
{
    // Far beyond every side of the view: the mask is painted for the view only.
    const double beyond = 4 * std::max(map.width(), map.height()) + 2048;
    const QRectF everything(-beyond, -beyond, map.width() + 2 * beyond, map.height() + 2 * beyond);
    QList<QPolygonF> rings{QPolygonF(everything)};
    if (m_minLat < m_maxLat && m_minLon < m_maxLon) {
        // The box in world pixels, placed beside the view's nearest copy of its west edge.
        const double zoom = map.zoomLevel();
        const QPointF northWest = map.fromCoordinate(QGeoCoordinate(m_maxLat, m_minLon));
        const QPointF worldNorthWest = WebMercator::project(m_maxLat, m_minLon, zoom);
        const QPointF worldSouthEast = WebMercator::project(m_minLat, m_maxLon, zoom);
        QRectF hole(northWest, QSizeF(worldSouthEast.x() - worldNorthWest.x(),
                                      worldSouthEast.y() - worldNorthWest.y()));
        if (m_maxLon - m_minLon >= 360) {
            // All longitudes: the box goes around the world, past every side of the view.
            hole.setLeft(everything.left() + 1);
            hole.setRight(everything.right() - 1);
        }
        rings << QPolygonF(hole);
    }
    return rings;
}
