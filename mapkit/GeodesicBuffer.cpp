#include "GeodesicBuffer.h"

Geometry GeodesicBuffer::circle(const QGeoCoordinate& centre, double radiusMetres)
{
    QList<QPointF> ring;
    if (radiusMetres <= 0 || !centre.isValid()) {
        return Geometry::polygon(ring);
    }
    ring.reserve(segments + 1);
    // Runs to segments inclusive, one point every 2 degrees. The last point, at azimuth 360,
    // repeats the first and closes the ring.
    for (int i = 0; i <= segments; ++i) {
        const QGeoCoordinate at = centre.atDistanceAndAzimuth(radiusMetres, 360.0 * i / segments);
        ring.append(QPointF(at.longitude(), at.latitude()));
    }
    return Geometry::polygon(ring);
}
