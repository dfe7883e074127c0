/*
 * Paints one overlay's graphics over a map view and finds which graphic lies under a point. Each
 * part's longitude and latitude go through the map's fromCoordinate into view pixels. Graphics are
 * drawn by symbol kind in list order, so later ones lie on top. Hit testing uses the same view
 * points and walks the list backwards. The layer repaints whenever the overlay or the map's view
 * changes.
 */
#include "GraphicsOverlayLayer.h"

#include "MapView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVector2D>

namespace {

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QVector2D ab(b - a);
    const QVector2D ap(p - a);
    const float lengthSquared = ab.lengthSquared();
    // t is where p projects onto ab, clamped to 0..1 so the nearest point stays on the segment.
    // For a = (0,0), b = (10,0), p = (15,5), t is 1.5, clamped to 1, and the distance is about
    // 7.07.
    const float t = lengthSquared > 0
                        ? std::clamp(QVector2D::dotProduct(ap, ab) / lengthSquared, 0.f, 1.f)
                        : 0.f;
    return QVector2D(p - (a + (ab * t).toPointF())).length();
}

double distanceToPath(const QPointF& p, const QPolygonF& path)
{
    // An empty path stays at infinity, so it never counts as hit.
    double nearest = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        nearest = std::min(nearest, distanceToSegment(p, path.at(i), path.at(i + 1)));
    }
    // A single point has no segment, so the distance to that point is used.
    if (path.size() == 1) {
        nearest = QLineF(p, path.first()).length();
    }
    return nearest;
}

} // namespace

GraphicsOverlayLayer::GraphicsOverlayLayer(GraphicsOverlay* overlay, MapView* map)
    : QQuickPaintedItem(map), m_overlay(overlay), m_map(map)
{
    setAntialiasing(true);
    // Mouse presses pass through the layer to the map below.
    setAcceptedMouseButtons(Qt::NoButton);
    connect(overlay, &GraphicsOverlay::changed, this, &GraphicsOverlayLayer::follow);
    connect(overlay, &QObject::destroyed, this, &QObject::deleteLater);
    connect(map, &MapView::viewChanged, this, &GraphicsOverlayLayer::follow);
    follow();
}

void GraphicsOverlayLayer::follow()
{
    setSize(m_map->size());
    // Also hides the layer when the overlay is gone.
    setVisible(m_overlay && m_overlay->isVisible());
    update();
}

QPolygonF GraphicsOverlayLayer::toView(const QList<QPointF>& lonLat) const
{
    QPolygonF points;
    points.reserve(lonLat.size());
    for (const QPointF& p : lonLat) {
        points.append(m_map->fromCoordinate(QGeoCoordinate(p.y(), p.x())));
    }
    return points;
}

void GraphicsOverlayLayer::paint(QPainter* painter)
{
    if (!m_overlay) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    for (const Graphic& graphic : m_overlay->graphics()) {
        paintGraphic(painter, graphic);
    }
}

void GraphicsOverlayLayer::paintGraphic(QPainter* painter, const Graphic& graphic) const
{
    const Symbol& symbol = graphic.symbol;
    for (const QList<QPointF>& part : graphic.geometry.parts) {
        const QPolygonF points = toView(part);
        if (points.isEmpty()) {
            continue;
        }
        switch (symbol.kind) {
        case Symbol::Kind::Marker:
            painter->setPen(Qt::NoPen);
            painter->setBrush(symbol.color);
            // Only a part's first point is used, and size is the marker's diameter.
            painter->drawEllipse(points.first(), symbol.size / 2, symbol.size / 2);
            break;
        case Symbol::Kind::Line:
            painter->setPen(
                QPen(symbol.color, symbol.size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            // A polygon's outline is closed back to its first point.
            if (graphic.geometry.kind == Geometry::Kind::Polygon) {
                painter->drawPolygon(points);
            } else {
                painter->drawPolyline(points);
            }
            break;
        case Symbol::Kind::Fill:
            painter->setPen(Qt::NoPen);
            painter->setBrush(symbol.color);
            // Each part is filled on its own, so odd-even filling acts within one ring.
            painter->drawPolygon(points, Qt::OddEvenFill);
            break;
        case Symbol::Kind::Text:
            paintText(painter, symbol, points.first());
            break;
        }
    }
}

void GraphicsOverlayLayer::paintText(QPainter* painter, const Symbol& symbol,
                                     const QPointF& at) const
{
    QFont font = painter->font();
    // The pixel size is at least 1, since a size below 0.5 would round to 0.
    font.setPixelSize(std::max(1, qRound(symbol.size)));
    painter->setFont(font);
    painter->setPen(symbol.color);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(symbol.text), metrics.height());
    // The offset's y points upwards.
    QPointF corner = at + QPointF(symbol.offset.x(), -symbol.offset.y());
    // Alignment moves the top-left corner away from the anchor. Text 40 pixels wide and centred
    // starts 20 pixels left of it.
    if (symbol.horizontalAlignment == Symbol::HorizontalAlignment::Center) {
        corner.rx() -= size.width() / 2;
    } else if (symbol.horizontalAlignment == Symbol::HorizontalAlignment::Right) {
        corner.rx() -= size.width();
    }
    if (symbol.verticalAlignment == Symbol::VerticalAlignment::Center) {
        corner.ry() -= size.height() / 2;
    } else if (symbol.verticalAlignment == Symbol::VerticalAlignment::Bottom) {
        corner.ry() -= size.height();
    }
    if (symbol.haloColor.isValid() && symbol.haloWidth > 0) {
        QPainterPath outline;
        // addText places the baseline at the given point, while drawText gets the top-left corner.
        // Adding the ascent brings both to the same line.
        outline.addText(corner + QPointF(0, metrics.ascent()), font, symbol.text);
        // The stroke is centred on the letters' outline: twice the width reaches out by it.
        painter->strokePath(outline, QPen(symbol.haloColor, 2 * symbol.haloWidth, Qt::SolidLine,
                                          Qt::RoundCap, Qt::RoundJoin));
    }
    // Drawn after the halo, so the letters lie over it.
    painter->drawText(QRectF(corner, size), Qt::AlignLeft | Qt::AlignTop, symbol.text);
}

bool GraphicsOverlayLayer::hits(const Graphic& graphic, const QPointF& point,
                                double tolerance) const
{
    for (const QList<QPointF>& part : graphic.geometry.parts) {
        const QPolygonF points = toView(part);
        if (points.isEmpty()) {
            continue;
        }
        switch (graphic.geometry.kind) {
        case Geometry::Kind::Point:
            // A point counts as hit within the marker's radius plus the tolerance.
            if (QLineF(point, points.first()).length() <= tolerance + graphic.symbol.size / 2) {
                return true;
            }
            break;
        case Geometry::Kind::Polyline:
            // A polyline counts as hit within half its line width plus the tolerance.
            if (distanceToPath(point, points) <= tolerance + graphic.symbol.size / 2) {
                return true;
            }
            break;
        case Geometry::Kind::Polygon:
            if (points.containsPoint(point, Qt::OddEvenFill) ||
                distanceToPath(point, points + QPolygonF{points.first()}) <= tolerance) {
                return true;
            }
            break;
        }
    }
    return false;
}

std::optional<qsizetype> GraphicsOverlayLayer::hitTest(const QPointF& point, double tolerance) const
{
    // A hidden overlay has nothing to hit.
    if (!m_overlay || !m_overlay->isVisible()) {
        return std::nullopt;
    }
    // Backwards, so the graphic drawn last, on top, is found first.
    for (qsizetype i = m_overlay->count() - 1; i >= 0; --i) {
        if (hits(m_overlay->at(i), point, tolerance)) {
            return i;
        }
    }
    return std::nullopt;
}
