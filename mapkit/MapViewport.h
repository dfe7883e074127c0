#pragma once

#include <QGeoCoordinate>
#include <QPointF>
#include <QSizeF>

// What part of the world a map shows: a centre, a fractional zoom level within bounds
// and the size of the view. Converts between coordinates and view pixels, pans by
// pixels and zooms about a point of the view (the point stays where it is).
class MapViewport
{
public:
    QGeoCoordinate center() const { return m_center; }
    void setCenter(const QGeoCoordinate& center);
    double zoom() const { return m_zoom; }
    // Clamped to the bounds.
    void setZoom(double zoom);
    double minimumZoom() const { return m_minimumZoom; }
    double maximumZoom() const { return m_maximumZoom; }
    void setZoomBounds(double minimum, double maximum);
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& size) { m_size = size; }

    // The world pixel (at the current zoom) of the view's top-left corner.
    QPointF topLeft() const;
    QPointF toView(const QGeoCoordinate& coordinate) const;
    QGeoCoordinate toCoordinate(const QPointF& viewPoint) const;
    // Moves the map with the pointer: the content follows by (dx, dy) view pixels.
    void panBy(const QPointF& delta);
    // Changes the zoom by levels, keeping the coordinate under viewPoint in place.
    void zoomAbout(const QPointF& viewPoint, double levels);
    // Metres on the ground per view pixel at the centre.
    double metresPerPixel() const;

private:
    QGeoCoordinate m_center{0, 0};
    double m_zoom = 2;
    double m_minimumZoom = 0;
    double m_maximumZoom = 20;
    QSizeF m_size{256, 256};
};
