/*
 * Renders a still Web Mercator map into an image. fitTo chooses m_zoom and m_topLeft, the world
 * pixel at the image's corner; pixelOf maps degrees into the image through them. drawTiles fills
 * the image from a tile source, and the line, area and dot calls paint over it. fitTo must come
 * before any drawing, since every conversion reads those two fields; each draw call opens its own
 * QPainter on m_image.
 */
#include "MapPicture.h"

#include "FolderTileSource.h"
#include "TileSource.h"
#include "WebMercator.h"

#include <cmath>

// Starts white, so a picture drawn without tiles still has a plain background.
MapPicture::MapPicture(QSize size) : m_image(size, QImage::Format_ARGB32_Premultiplied)
{
    m_image.fill(Qt::white);
}

QPointF MapPicture::worldPixel(const Place& place) const
{
    return WebMercator::project(place.y(), place.x(), m_zoom);
}

void MapPicture::fitTo(const QRectF& bounds, int margin, double maxZoom)
{
    // The space the region may use: the image less margin pixels on each side.
    const QSizeF room = QSizeF(m_image.size()) - QSizeF(2 * margin, 2 * margin);
    // The region's size in world pixels at zoom 0; each level doubles it.
    const QPointF corner = WebMercator::project(bounds.top(), bounds.left(), 0);
    const QPointF other = WebMercator::project(bounds.bottom(), bounds.right(), 0);
    const double width = std::abs(other.x() - corner.x());
    const double height = std::abs(other.y() - corner.y());
    double zoom = maxZoom;
    if (width > 0) {
        // Example: with room 800 wide and a region 0.5 zoom-0 pixels wide, log2(1600) is about
        // 10.64; the smaller of the width and height results, capped at maxZoom, wins.
        zoom = std::min(zoom, std::log2(room.width() / width));
    }
    if (height > 0) {
        zoom = std::min(zoom, std::log2(room.height() / height));
    }
    // A region too large even at zoom 0 gives a negative zoom, raised to 0; a region of zero width
    // and height keeps maxZoom.
    m_zoom = std::max(0.0, zoom);
    const QPointF middle = (worldPixel(bounds.topLeft()) + worldPixel(bounds.bottomRight())) / 2;
    // The region's middle, in world pixels at the chosen zoom, lands at the image centre.
    m_topLeft = middle - QPointF(m_image.width() / 2.0, m_image.height() / 2.0);
}

QPointF MapPicture::pixelOf(const Place& place) const
{
    return worldPixel(place) - m_topLeft;
}

double MapPicture::metresPerPixel() const
{
    const QPointF middle = m_topLeft + QPointF(m_image.width() / 2.0, m_image.height() / 2.0);
    return WebMercator::metresPerPixel(WebMercator::unproject(middle, m_zoom).y(), m_zoom);
}

void MapPicture::prepare(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

void MapPicture::drawTiles(const TileSource& source, const QColor& background)
{
    m_image.fill(background);
    QPainter painter(&m_image);
    prepare(painter);
    // The whole level at or above the view's zoom, its tiles scaled down to the view.
    const int level = std::min(FolderTileSource::deepestZoom, int(std::ceil(m_zoom - 1e-9)));
    const double size = WebMercator::tileSize * std::pow(2.0, m_zoom - level);
    const int tiles = 1 << level;
    const int firstColumn = int(std::floor(m_topLeft.x() / size));
    const int lastColumn = int(std::floor((m_topLeft.x() + m_image.width()) / size));
    // Rows are clamped to the world's top and bottom; columns are not, because they wrap.
    const int firstRow = std::max(0, int(std::floor(m_topLeft.y() / size)));
    const int lastRow =
        std::min(tiles - 1, int(std::floor((m_topLeft.y() + m_image.height()) / size)));
    for (int column = firstColumn; column <= lastColumn; ++column) {
        for (int row = firstRow; row <= lastRow; ++row) {
            // Columns wrap around the world.
            const TileKey wanted{level, ((column % tiles) + tiles) % tiles, row};
            const std::optional<TileSource::Sourcing> sourcing = source.sourceFor(wanted);
            if (!sourcing) {
                continue;
            }
            const QImage tile = source.read(sourcing->tile);
            if (tile.isNull()) {
                continue;
            }
            // On whole pixels, so that no seam shows between neighbours.
            const QPoint from((QPointF(column * size, row * size) - m_topLeft).toPoint());
            const QPoint to((QPointF((column + 1) * size, (row + 1) * size) - m_topLeft).toPoint());
            // QRect's bottom-right corner is inclusive, so ending one pixel short makes the target
            // exactly reach the next tile's start.
            painter.drawImage(QRect(from, to - QPoint(1, 1)), tile, sourcing->part);
        }
    }
}

QPolygonF MapPicture::pixelsOf(const QList<Place>& places) const
{
    QPolygonF pixels;
    pixels.reserve(places.size());
    for (const Place& place : places) {
        pixels << pixelOf(place);
    }
    return pixels;
}

void MapPicture::drawLine(const QList<Place>& places, const QPen& pen)
{
    QPainter painter(&m_image);
    prepare(painter);
    painter.setPen(pen);
    painter.drawPolyline(pixelsOf(places));
}

void MapPicture::drawArea(const QList<Place>& places, const QPen& pen, const QBrush& brush)
{
    QPainter painter(&m_image);
    prepare(painter);
    painter.setPen(pen);
    painter.setBrush(brush);
    // With OddEvenFill, where a ring crosses itself, areas covered an even number of times stay
    // unfilled.
    painter.drawPolygon(pixelsOf(places), Qt::OddEvenFill);
}

void MapPicture::drawDot(const Place& place, double radius, const QPen& pen, const QBrush& brush)
{
    QPainter painter(&m_image);
    prepare(painter);
    painter.setPen(pen);
    painter.setBrush(brush);
    // The radius is in picture pixels, not metres.
    painter.drawEllipse(pixelOf(place), radius, radius);
}
