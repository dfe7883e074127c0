/*
 * Checks a download box in a fixed order and returns the first problem found.
 */
#include "DownloadBox.h"

#include <cmath>

QString DownloadBox::problemOf(double north, double south, double east, double west)
{
    for (const double value : {north, south, east, west}) {
        // This check comes first because NaN fails every comparison below and would otherwise
        // pass.
        if (!std::isfinite(value)) {
            return QStringLiteral("a side of the box is not a number");
        }
    }
    if (std::abs(north) > 90 || std::abs(south) > 90) {
        return QStringLiteral("NORTH and SOUTH must lie between -90 and 90 degrees");
    }
    if (std::abs(east) > 180 || std::abs(west) > 180) {
        return QStringLiteral("EAST and WEST must lie between -180 and 180 degrees");
    }
    if (north < south) {
        return QStringLiteral("NORTH (%1) lies south of SOUTH (%2)").arg(north).arg(south);
    }
    return QString();
}
