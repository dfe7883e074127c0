/*
 * Keeps a circle's centre and radius and turns them into evenly spaced ground points, which rings
 * projects into one view polygon; each setter notifies and re-places the item only when the value
 * really changes.
 */
#include "MapCircle.h"

#include "MapView.h"

void MapCircle::setCenter(const QGeoCoordinate& center)
{
    if (center != m_center) {
        m_center = center;
        emit centerChanged();
        geometryDataChanged();
    }
}

void MapCircle::setRadius(double metres)
{
    if (metres != m_radius) {
        m_radius = metres;
        emit radiusChanged();
        geometryDataChanged();
    }
}

QList<QGeoCoordinate> MapCircle::outline() const
{
    QList<QGeoCoordinate> points;
    if (!m_center.isValid() || m_radius <= 0) {
        return points;
    }
    // With 90 points each step is 4 degrees of azimuth: i = 45 gives 360 * 45 / 90 = 180, due
    // south of the centre.
    for (int i = 0; i < outlinePoints; ++i) {
        points << m_center.atDistanceAndAzimuth(m_radius, 360.0 * i / outlinePoints);
    }
    return points;
}

QList<QPolygonF> MapCircle::rings(const MapView& map) const
{
    QPolygonF ring;
    for (const QGeoCoordinate& point : outline()) {
        ring << map.fromCoordinate(point);
    }
    return ring.isEmpty() ? QList<QPolygonF>() : QList<QPolygonF>{ring};
}
