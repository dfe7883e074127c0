/*
 * Keeps a view's centre, fractional zoom and size, and converts between coordinates and view
 * pixels through Web Mercator world pixels at the current zoom, measured from the view's top-left
 * world pixel. Panning and zooming both end in setCenter, so its latitude clamp and longitude wrap
 * hold after every move.
 */
#include "MapViewport.h"

#include "WebMercator.h"

#include <algorithm>
#include <cmath>

void MapViewport::setCenter(const QGeoCoordinate& center)
{
    const double latitude =
        std::clamp(center.latitude(), -WebMercator::latitudeLimit, WebMercator::latitudeLimit);
    // fmod keeps the sign of its dividend, hence the fix-up: 190 gives 10, so -170; -190 gives
    // -10, then 350, so 170.
    double longitude = std::fmod(center.longitude() + 180.0, 360.0);
    if (longitude < 0) {
        longitude += 360.0;
    }
    m_center = QGeoCoordinate(latitude, longitude - 180.0);
}

void MapViewport::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, m_minimumZoom, m_maximumZoom);
}

void MapViewport::setZoomBounds(double minimum, double maximum)
{
    m_minimumZoom = minimum;
    // A maximum below the minimum is raised to it, so the clamp never gets an empty range; the
    // current zoom is then clamped again.
    m_maximumZoom = std::max(minimum, maximum);
    setZoom(m_zoom);
}

QPointF MapViewport::topLeft() const
{
    const QPointF middle = WebMercator::project(m_center.latitude(), m_center.longitude(), m_zoom);
    return middle - QPointF(m_size.width() / 2, m_size.height() / 2);
}

QPointF MapViewport::toView(const QGeoCoordinate& coordinate) const
{
    QPointF pixel =
        WebMercator::project(coordinate.latitude(), coordinate.longitude(), m_zoom) - topLeft();
    // Across the antimeridian the nearer copy of the world is the one shown.
    const double world = WebMercator::worldSize(m_zoom);
    const double middle = m_size.width() / 2;
    while (pixel.x() - middle > world / 2) {
        pixel.rx() -= world;
    }
    while (middle - pixel.x() > world / 2) {
        pixel.rx() += world;
    }
    return pixel;
}

QGeoCoordinate MapViewport::toCoordinate(const QPointF& viewPoint) const
{
    const QPointF position = WebMercator::unproject(topLeft() + viewPoint, m_zoom);
    return QGeoCoordinate(position.y(), position.x());
}

void MapViewport::panBy(const QPointF& delta)
{
    const QPointF middle(m_size.width() / 2, m_size.height() / 2);
    // The coordinate at middle - delta becomes the centre: dragging 10 pixels right centres the
    // point 10 pixels left of the middle.
    setCenter(toCoordinate(middle - delta));
}

void MapViewport::zoomAbout(const QPointF& viewPoint, double levels)
{
    const QGeoCoordinate anchor = toCoordinate(viewPoint);
    // The zoom may be clamped, so the anchor is measured after it, for the change made.
    setZoom(m_zoom + levels);
    // Where the anchor is now, and how far the map must move to put it back.
    const QPointF moved = toView(anchor);
    panBy(viewPoint - moved);
}

double MapViewport::metresPerPixel() const
{
    return WebMercator::metresPerPixel(m_center.latitude(), m_zoom);
}
