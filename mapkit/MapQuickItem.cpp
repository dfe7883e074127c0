#include "MapQuickItem.h"

#include "MapView.h"

MapQuickItem::MapQuickItem(QQuickItem* parent) : QQuickItem(parent) {}

void MapQuickItem::setCoordinate(const QGeoCoordinate& coordinate)
{
    if (coordinate != m_coordinate) {
        m_coordinate = coordinate;
        emit coordinateChanged();
        place();
    }
}

void MapQuickItem::setAnchorPoint(const QPointF& point)
{
    if (point != m_anchorPoint) {
        m_anchorPoint = point;
        emit anchorPointChanged();
        place();
    }
}

void MapQuickItem::setSourceItem(QQuickItem* item)
{
    if (item == m_sourceItem) {
        return;
    }
    m_sourceItem = item;
    if (item) {
        item->setParentItem(this);
        item->setPosition({0, 0});
    }
    emit sourceItemChanged();
    place();
}

void MapQuickItem::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemParentHasChanged) {
        disconnect(m_viewConnection);
        m_map = qobject_cast<MapView*>(parentItem());
        if (m_map) {
            m_viewConnection = connect(m_map, &MapView::viewChanged, this, &MapQuickItem::place);
        }
        place();
    }
}

void MapQuickItem::place()
{
    // The item's own visibility belongs to its user (a marker cap, say); what lies far
    // outside the map, or has no place, is left out by hiding the carried item.
    if (!m_map || !m_coordinate.isValid()) {
        if (m_sourceItem) {
            m_sourceItem->setVisible(false);
        }
        return;
    }
    setPosition(m_map->fromCoordinate(m_coordinate) - m_anchorPoint);
    if (m_sourceItem) {
        const double margin = 64;
        const QRectF shown = QRectF(0, 0, m_map->width(), m_map->height())
                                 .adjusted(-margin, -margin, margin, margin);
        // An item not yet laid out counts as a point.
        const QSizeF size(std::max(1.0, m_sourceItem->width()),
                          std::max(1.0, m_sourceItem->height()));
        m_sourceItem->setVisible(shown.intersects(QRectF(position(), size)));
    }
}
