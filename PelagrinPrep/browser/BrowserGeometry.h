#pragma once

#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QVariantMap>

// The tile browser's arithmetic: coordinates and fractional tile positions, the tiles a
// view shows (never outside the world), wheel zoom within bounds, zoom about a point,
// and the box and levels a download covers. Published to the views as
// "browserGeometry".
class BrowserGeometry : public QObject
{
    Q_OBJECT

public:
    static constexpr int tileSize = 256;

    using QObject::QObject;

    Q_INVOKABLE static double lon2tile(double longitude, int zoom);
    Q_INVOKABLE static double lat2tile(double latitude, int zoom);
    Q_INVOKABLE static double tile2lon(double x, int zoom);
    Q_INVOKABLE static double tile2lat(double y, int zoom);
    // {x, y, z} of every tile of the world inside the view's rectangle (content pixels).
    Q_INVOKABLE static QVariantList visibleTiles(double left, double top, double width,
                                                 double height, int zoom);
    // The zoom after one wheel event: one level in (up) or out (down), within bounds.
    Q_INVOKABLE static int wheelZoom(int zoom, double angleDeltaY, int minZoom, int maxZoom);
    // The content position that keeps the world point under viewPoint in place when the
    // zoom changes.
    Q_INVOKABLE static QPointF zoomAbout(const QPointF& contentPosition, const QPointF& viewPoint,
                                         int oldZoom, int newZoom);
    // {north, south, east, west, firstLevel, lastLevel} of a download of the view.
    Q_INVOKABLE static QVariantMap downloadBox(double left, double top, double width, double height,
                                               int zoom, int levels, int maxZoom);
};
