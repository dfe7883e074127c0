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
    if (!m_map || !m_coordinate.isValid()) {
        setVisible(m_coordinate.isValid() && m_map);
        return;
    }
    setVisible(true);
    setPosition(m_map->fromCoordinate(m_coordinate) - m_anchorPoint);
}
