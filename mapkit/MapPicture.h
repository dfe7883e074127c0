#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSize>

class TileSource;

// A still picture of the map drawn offscreen, for documents that carry a map (the day
// report): a Web Mercator view of a whole zoom level fitted to a region, its tiles drawn
// from any tile source, and lines, areas and dots drawn over them in geographic
// coordinates. The view is centred on the region at the (fractional) zoom that just holds
// it; tiles come from the next whole level and are scaled down to it.
class MapPicture
{
public:
    // A place in degrees: x longitude, y latitude (as in a QRectF of bounds).
    using Place = QPointF;

    explicit MapPicture(QSize size);

    // Centres the view on bounds (x longitude, y latitude) at the deepest zoom, up to
    // maxZoom, that keeps them margin pixels inside the picture.
    void fitTo(const QRectF& bounds, int margin, double maxZoom);
    double zoom() const { return m_zoom; }
    QSize size() const { return m_image.size(); }
    // The picture's pixel of a place.
    QPointF pixelOf(const Place& place) const;
    // Metres on the ground a pixel covers at the picture's middle.
    double metresPerPixel() const;

    // Fills the picture with the tiles the source has for the view; where it has none the
    // background colour stays.
    void drawTiles(const TileSource& source, const QColor& background);
    void drawLine(const QList<Place>& places, const QPen& pen);
    void drawArea(const QList<Place>& places, const QPen& pen, const QBrush& brush);
    void drawDot(const Place& place, double radius, const QPen& pen, const QBrush& brush);

    const QImage& image() const { return m_image; }

private:
    QPointF worldPixel(const Place& place) const;
    QPolygonF pixelsOf(const QList<Place>& places) const;
    void prepare(QPainter& painter) const;

    QImage m_image;
    double m_zoom = 0;
    QPointF m_topLeft; // world pixel at the picture's top-left corner
};
