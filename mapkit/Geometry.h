#pragma once

#include <QGeoCoordinate>
#include <QList>
#include <QPointF>

// A point, a polyline or a polygon in WGS 84: x is the longitude, y the latitude. A
// polyline or polygon has parts (paths or rings); a point has one part of one point.
struct Geometry
{
    enum class Kind
    {
        Point,
        Polyline,
        Polygon
    };

    Kind kind = Kind::Point;
    QList<QList<QPointF>> parts;

    static Geometry point(double longitude, double latitude);
    static Geometry polyline(const QList<QPointF>& path);
    static Geometry polygon(const QList<QPointF>& ring);

    bool isEmpty() const;
    // The point of a point geometry.
    QGeoCoordinate coordinate() const;
};
