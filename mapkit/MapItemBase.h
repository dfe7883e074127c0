#pragma once

#include <QGeoCoordinate>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqml.h>

class MapView;

// The base of the map items placed in geographic coordinates (circle, polyline,
// polygon): a child of a MapView that follows the view. The item is painted once per
// zoom level and moved while the map pans; an item larger than the view is painted
// for the view and a margin around it only, and painted again when the view leaves
// that margin.
class MapItemBase : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY styleChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY styleChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY styleChanged)

public:
    explicit MapItemBase(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);

    void paint(QPainter* painter) override;

signals:
    void styleChanged();

protected:
    // The outline to draw, in the map's pixels (its view's top-left is 0, 0); each
    // polygon of the list is one ring.
    virtual QList<QPolygonF> rings(const MapView& map) const = 0;
    // Whether the rings are filled (a polyline is not).
    virtual bool filled() const { return true; }
    // The geographic data changed: place and paint again.
    void geometryDataChanged();
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void followMap();
    void place();

    QPointer<MapView> m_map;
    QMetaObject::Connection m_viewConnection;
    QList<QPolygonF> m_rings; // in item pixels, as last painted
    QRectF m_paintedArea;     // the map pixels the item covers, as last painted
    double m_paintedZoom = -1;
    bool m_clipped = false;   // only the part around the view was painted
    QPointF m_paintedTopLeft; // the view's world position when last painted
    QColor m_color = Qt::transparent;
    QColor m_borderColor = Qt::black;
    double m_borderWidth = 0;
};
