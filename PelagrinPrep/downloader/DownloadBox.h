#pragma once

#include <QString>

// Whether a box of latitudes and longitudes (degrees, WGS 84) can be downloaded: numbers,
// latitudes within -90 to 90, longitudes within -180 to 180, and NORTH not south of
// SOUTH. An EAST west of WEST is allowed: such a box crosses longitude 180.
class DownloadBox
{
public:
    // Empty when the box can be downloaded, otherwise the reason in one line.
    static QString problemOf(double north, double south, double east, double west);
};
