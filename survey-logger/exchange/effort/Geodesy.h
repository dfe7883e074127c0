#pragma once

// Distances, courses and destinations on the WGS 84 ellipsoid (GeographicLib's geodesics),
// in degrees and metres: the same measure for the ESAS effort, the GIS layers and the
// animals' positions worked out from the ship's.
class Geodesy
{
public:
    struct Point
    {
        double latitude = 0;
        double longitude = 0;
    };
    static double metresBetween(const Point& from, const Point& to);
    // The course from one point towards another, degrees clockwise from north in [0, 360).
    static double courseBetween(const Point& from, const Point& to);
    // A longitude in (-180, 180].
    static double normalisedLongitude(double longitude);
    // Where a course followed for a distance ends; its longitude in (-180, 180].
    static Point destination(const Point& from, double courseDegrees, double metres);
};
