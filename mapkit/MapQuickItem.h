#pragma once

#include <QGeoCoordinate>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqml.h>

class MapView;

// Any QML item shown at a coordinate of the map: the item's anchor point sits on the
// coordinate and follows it as the map moves; the item keeps its size in pixels. The
// carried item is hidden while it lies far outside the map (fewer nodes to draw); the
// MapQuickItem's own `visible` is left to its user.
class MapQuickItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(QPointF anchorPoint READ anchorPoint WRITE setAnchorPoint NOTIFY anchorPointChanged)
    Q_PROPERTY(QQuickItem* sourceItem READ sourceItem WRITE setSourceItem NOTIFY sourceItemChanged)

public:
    explicit MapQuickItem(QQuickItem* parent = nullptr);

    QGeoCoordinate coordinate() const { return m_coordinate; }
    void setCoordinate(const QGeoCoordinate& coordinate);
    QPointF anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(const QPointF& point);
    QQuickItem* sourceItem() const { return m_sourceItem; }
    void setSourceItem(QQuickItem* item);

signals:
    void coordinateChanged();
    void anchorPointChanged();
    void sourceItemChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void place();

    QPointer<MapView> m_map;
    QMetaObject::Connection m_viewConnection;
    QGeoCoordinate m_coordinate;
    QPointF m_anchorPoint;
    QPointer<QQuickItem> m_sourceItem;
};
