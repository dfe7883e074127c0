/*
 * Wraps GeographicLib's WGS 84 geodesic for distance, initial course and destination, with
 * longitudes brought into (-180, 180].
 */
#include "Geodesy.h"

#include <cmath>
#include <GeographicLib/Geodesic.hpp>

namespace {

const GeographicLib::Geodesic& wgs84()
{
    return GeographicLib::Geodesic::WGS84();
}

} // namespace

double Geodesy::normalisedLongitude(double longitude)
{
    // fmod keeps the sign of its argument, so the value lies in (-360, 360) before one step of
    // 360: -190 stays -190 after fmod and becomes 170.
    double wrapped = std::fmod(longitude, 360.0);
    if (wrapped > 180) {
        wrapped -= 360;
    } else if (wrapped <= -180) {
        wrapped += 360;
    }
    return wrapped;
}

double Geodesy::metresBetween(const Point& from, const Point& to)
{
    double metres = 0;
    wgs84().Inverse(from.latitude, from.longitude, to.latitude, to.longitude, metres);
    return metres;
}

double Geodesy::courseBetween(const Point& from, const Point& to)
{
    double metres = 0;
    double courseAtStart = 0;
    double courseAtEnd = 0;
    wgs84().Inverse(from.latitude, from.longitude, to.latitude, to.longitude, metres, courseAtStart,
                    courseAtEnd);
    // Adding 360 makes the start azimuth positive before the modulo; a result equal to 360 is
    // reported as 0 to keep [0, 360).
    const double course = std::fmod(courseAtStart + 360.0, 360.0);
    return course >= 360.0 ? 0.0 : course;
}

Geodesy::Point Geodesy::destination(const Point& from, double courseDegrees, double metres)
{
    Point to;
    wgs84().Direct(from.latitude, from.longitude, courseDegrees, metres, to.latitude, to.longitude);
    to.longitude = normalisedLongitude(to.longitude);
    return to;
}
