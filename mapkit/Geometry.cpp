/*
 * Builds the three kinds of geometry and reads them back. isEmpty also holds for a geometry with
 * no parts at all.
 */
#include "Geometry.h"

Geometry Geometry::point(double longitude, double latitude)
{
    return Geometry{Kind::Point, {{QPointF(longitude, latitude)}}};
}

Geometry Geometry::polyline(const QList<QPointF>& path)
{
    return Geometry{Kind::Polyline, {path}};
}

Geometry Geometry::polygon(const QList<QPointF>& ring)
{
    return Geometry{Kind::Polygon, {ring}};
}

bool Geometry::isEmpty() const
{
    return std::all_of(parts.begin(), parts.end(),
                       [](const QList<QPointF>& part) { return part.isEmpty(); });
}

QGeoCoordinate Geometry::coordinate() const
{
    if (isEmpty()) {
        return {};
    }
    const QPointF first = parts.first().first();
    // QGeoCoordinate takes latitude first, so y comes before x.
    return QGeoCoordinate(first.y(), first.x());
}
