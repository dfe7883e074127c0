/*
 * Converts latitude and longitude to pixels on the world image of 256-pixel tiles at a zoom and
 * back, and gives ground metres per pixel.
 */
#include "WebMercator.h"

#include <algorithm>
#include <cmath>

double WebMercator::worldSize(double zoom)
{
    return tileSize * std::exp2(zoom);
}

QPointF WebMercator::project(double latitude, double longitude, double zoom)
{
    const double size = worldSize(zoom);
    // Clamping keeps the sine away from ±1, where the logarithm would be infinite, so latitude 90
    // lands on the top edge.
    const double clamped = std::clamp(latitude, -latitudeLimit, latitudeLimit);
    const double sine = std::sin(clamped * M_PI / 180.0);
    const double x = (longitude + 180.0) / 360.0 * size;
    const double y = (0.5 - std::log((1 + sine) / (1 - sine)) / (4 * M_PI)) * size;
    return {x, y};
}

QPointF WebMercator::unproject(const QPointF& pixel, double zoom)
{
    const double size = worldSize(zoom);
    // fmod keeps its operand's sign: for x at -size / 4, this gives -90, then 270, then 90 after
    // the shift.
    double longitude = std::fmod(pixel.x() / size * 360.0, 360.0);
    if (longitude < 0) {
        longitude += 360.0;
    }
    longitude -= 180.0;
    const double n = M_PI - 2 * M_PI * pixel.y() / size;
    const double latitude = std::atan(std::sinh(n)) * 180.0 / M_PI;
    return {longitude, latitude};
}

double WebMercator::metresPerPixel(double latitude, double zoom)
{
    return std::cos(latitude * M_PI / 180.0) * 2 * M_PI * earthRadius / worldSize(zoom);
}
