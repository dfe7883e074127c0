/*
 * Places and paints a geographic item over its parent MapView. followMap hooks the view's
 * viewChanged signal to place; place asks the subclass for rings in view pixels, then sizes and
 * positions the item around them; paint fills and strokes the stored rings. Rings built at one
 * zoom level are only moved on pans. Style setters just repaint, while geometryDataChanged makes
 * place build the rings again.
 */
#include "MapItemBase.h"

#include "MapView.h"
#include "WebMercator.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace {

// How far beyond the view a large item is painted, so that short pans need no repaint.
constexpr double margin = 512;

} // namespace

MapItemBase::MapItemBase(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &MapItemBase::styleChanged, this, [this] { update(); });
}

void MapItemBase::setColor(const QColor& color)
{
    if (color != m_color) {
        m_color = color;
        emit styleChanged();
    }
}

void MapItemBase::setBorderColor(const QColor& color)
{
    if (color != m_borderColor) {
        m_borderColor = color;
        emit styleChanged();
    }
}

void MapItemBase::setBorderWidth(double width)
{
    if (width != m_borderWidth) {
        m_borderWidth = width;
        emit styleChanged();
    }
}

void MapItemBase::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemParentHasChanged) {
        followMap();
    }
}

void MapItemBase::followMap()
{
    // Drops the hook to any former map, so a reparented item stops following it; with no MapView
    // parent, m_map is null and place returns at once.
    disconnect(m_viewConnection);
    m_map = qobject_cast<MapView*>(parentItem());
    if (m_map) {
        m_viewConnection = connect(m_map, &MapView::viewChanged, this, &MapItemBase::place);
    }
    geometryDataChanged();
}

void MapItemBase::geometryDataChanged()
{
    m_paintedZoom = -1; // paint again
    place();
}

void MapItemBase::place()
{
    if (!m_map) {
        return;
    }
    const MapView& map = *m_map;
    const QPointF topLeft = map.viewport().topLeft();
    const QRectF shown(0, 0, map.width(), map.height());
    if (m_paintedZoom == map.zoomLevel()) {
        // Moved with the map: the painted image serves while it covers what is shown.
        QPointF shift = m_paintedTopLeft - topLeft;
        // Panned across the antimeridian: the world's position jumped by its width.
        const double world = WebMercator::worldSize(map.zoomLevel());
        // Example: in a world 1024 pixels wide, a shift of 1000 becomes 1000 - round(0.98) * 1024
        // = -24, so the image moves 24 pixels rather than almost a whole world.
        shift.rx() -= std::round(shift.x() / world) * world;
        const QRectF area = m_paintedArea.translated(shift);
        // An unclipped image holds the whole item, so any shift serves; a clipped one is reused
        // only while its area still covers the whole view, else the rings are built again.
        if (!m_clipped || area.contains(shown)) {
            setPosition(area.topLeft());
            return;
        }
    }
    const QRectF view = shown.adjusted(-margin, -margin, margin, margin);
    const QList<QPolygonF> rings = this->rings(map);
    QRectF bounds;
    for (const QPolygonF& ring : rings) {
        bounds |= ring.boundingRect();
    }
    // Padding by the border width plus 2 keeps the stroke and its antialiased edge inside the
    // item's area.
    const double pad = m_borderWidth + 2;
    bounds.adjust(-pad, -pad, pad, pad);
    // A large item is painted for the view and its margin only.
    m_clipped = bounds.width() > view.width() || bounds.height() > view.height();
    // Example: on an 800 by 600 view the margin gives an area of 1824 by 1624; bounds 3000 wide
    // are cut to that area, while bounds 500 wide keep their own size.
    const QRectF area = m_clipped ? bounds.intersected(view) : bounds;
    m_rings.clear();
    for (const QPolygonF& ring : rings) {
        // Rings are stored relative to the item's top-left, because paint draws in item
        // coordinates.
        m_rings << ring.translated(-area.topLeft());
    }
    m_paintedArea = area;
    m_paintedZoom = map.zoomLevel();
    m_paintedTopLeft = topLeft;
    setPosition(area.topLeft());
    setSize(area.size());
    update();
}

void MapItemBase::paint(QPainter* painter)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill); // inner rings are holes
    for (const QPolygonF& ring : std::as_const(m_rings)) {
        // Filled rings are closed so that the last point joins the first; a polyline's single ring
        // stays open.
        if (filled()) {
            path.addPolygon(ring);
            path.closeSubpath();
        } else {
            path.addPolygon(ring);
        }
    }
    painter->setRenderHint(QPainter::Antialiasing);
    if (filled()) {
        painter->fillPath(path, m_color);
    }
    if (m_borderWidth > 0) {
        // Unfilled items stroke in the main colour and filled ones in the border colour; a border
        // width of zero draws no stroke, so an unfilled item then shows nothing.
        QPen pen(filled() ? m_borderColor : m_color, m_borderWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        painter->strokePath(path, pen);
    }
}
