#pragma once

#include <QPointF>

// The Web Mercator projection of 256-pixel tiles: a coordinate's place on the whole
// world's image at a (fractional) zoom level, in pixels from its top-left corner, and
// back; and the ground distance a pixel covers.
class WebMercator
{
public:
    static constexpr int tileSize = 256;
    static constexpr double latitudeLimit = 85.0511287798066;
    static constexpr double earthRadius = 6378137.0; // metres, as the projection uses

    // The width (and height) of the world's image at zoom.
    static double worldSize(double zoom);
    // x from longitude, y from latitude (clamped to the projection's limit).
    static QPointF project(double latitude, double longitude, double zoom);
    // Latitude (y of the result) and longitude (x) of a world pixel; longitudes wrap
    // into -180 ... 180.
    static QPointF unproject(const QPointF& pixel, double zoom);
    // Metres on the ground per pixel at that latitude.
    static double metresPerPixel(double latitude, double zoom);
};
