#pragma once

#include <QDateTime>
#include <QGeoCoordinate>

// The sun's altitude above the horizon, in degrees, seen from a place at a moment: the
// geometric altitude of the sun's centre, without refraction (the sun's upper limb
// touches the horizon at about -0.833 degrees, the published sunrise and sunset).
class SunAltitude
{
public:
    static double at(const QGeoCoordinate& place, const QDateTime& moment);
};
