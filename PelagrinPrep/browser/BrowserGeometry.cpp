/*
 * Converts between degrees and fractional Web Mercator tile positions, and between view rectangles
 * in content pixels and tile indices, where a content pixel is a tile position times tileSize. The
 * views call these static helpers to list the tiles to draw, to step the zoom on a wheel event, to
 * keep a point fixed while zooming, and to turn the visible rectangle into a download box.
 */
#include "BrowserGeometry.h"

#include <cmath>

double BrowserGeometry::lon2tile(double longitude, int zoom)
{
    // There are 2^zoom columns across 360 degrees, so longitude 0 at zoom 1 gives 180/360*2 = 1.0,
    // the boundary between the two columns.
    return (longitude + 180) / 360 * std::exp2(zoom);
}

double BrowserGeometry::lat2tile(double latitude, int zoom)
{
    const double r = latitude * M_PI / 180;
    // The Mercator y runs from 0 at the top to 2^zoom at the bottom; latitude 0 gives log(0 + 1) =
    // 0, so y = 2^zoom/2.
    return (1 - std::log(std::tan(r) + 1 / std::cos(r)) / M_PI) / 2 * std::exp2(zoom);
}

double BrowserGeometry::tile2lon(double x, int zoom)
{
    return x / std::exp2(zoom) * 360 - 180;
}

double BrowserGeometry::tile2lat(double y, int zoom)
{
    const double m = M_PI - 2 * M_PI * y / std::exp2(zoom);
    // This inverts lat2tile as atan(sinh(m)) in degrees; y = 0 gives m = pi, about 85.05 degrees
    // north.
    return 180 / M_PI * std::atan((std::exp(m) - std::exp(-m)) / 2);
}

QVariantList BrowserGeometry::visibleTiles(double left, double top, double width, double height,
                                           int zoom)
{
    // Columns and rows are clamped to 0..last, so a view wider than the world or scrolled past an
    // edge lists no tile outside it; at zoom 2 with left -100 and width 600, columns run from
    // max(0, -1) = 0 to min(3, 1) = 1.
    const int last = (1 << zoom) - 1;
    const int firstColumn = std::max(0, int(std::floor(left / tileSize)));
    const int lastColumn = std::min(last, int(std::floor((left + width) / tileSize)));
    const int firstRow = std::max(0, int(std::floor(top / tileSize)));
    const int lastRow = std::min(last, int(std::floor((top + height) / tileSize)));
    QVariantList tiles;
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = firstColumn; x <= lastColumn; ++x) {
            // Rows are the outer loop, so tiles come top row first, each row left to right.
            tiles.append(QVariantMap{{"x", x}, {"y", y}, {"z", zoom}});
        }
    }
    return tiles;
}

int BrowserGeometry::wheelZoom(int zoom, double angleDeltaY, int minZoom, int maxZoom)
{
    // Only the sign of the delta matters: one event moves one level however far the wheel turned,
    // and at a bound the zoom stays.
    if (angleDeltaY > 0 && zoom < maxZoom) {
        return zoom + 1;
    }
    if (angleDeltaY < 0 && zoom > minZoom) {
        return zoom - 1;
    }
    return zoom;
}

QPointF BrowserGeometry::zoomAbout(const QPointF& contentPosition, const QPointF& viewPoint,
                                   int oldZoom, int newZoom)
{
    const double oldSize = std::exp2(oldZoom) * tileSize;
    const double newSize = std::exp2(newZoom) * tileSize;
    // This is the fraction of the world under viewPoint at the old size, scaled to the new size
    // and shifted back by viewPoint; from zoom 1 to 2 with content (0,0) and viewPoint (256,256),
    // the fraction is 0.5 and the result is 512-256 = 256.
    const QPointF fraction = (contentPosition + viewPoint) / oldSize;
    return fraction * newSize - viewPoint;
}

QVariantMap BrowserGeometry::downloadBox(double left, double top, double width, double height,
                                         int zoom, int levels, int maxZoom)
{
    // The top edge gives north and the bottom gives south because rows grow southward; levels run
    // from the current zoom to zoom+levels, capped at maxZoom, so zoom 10, levels 3 and maxZoom 12
    // give 10 to 12.
    return {{"west", tile2lon(left / tileSize, zoom)},
            {"east", tile2lon((left + width) / tileSize, zoom)},
            {"north", tile2lat(top / tileSize, zoom)},
            {"south", tile2lat((top + height) / tileSize, zoom)},
            {"firstLevel", zoom},
            {"lastLevel", std::min(maxZoom, zoom + levels)}};
}
