#pragma once

#include "Geometry.h"

// The ring of points at a distance from a centre on the ellipsoid's surface (a
// geodesic circle), as a polygon; an empty polygon for a radius of 0 or less.
class GeodesicBuffer
{
public:
    static constexpr int segments = 180;

    static Geometry circle(const QGeoCoordinate& centre, double radiusMetres);
};
