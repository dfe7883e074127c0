#pragma once

#include "GraphicsOverlay.h"

#include <optional>
#include <QPainterPath>
#include <QPointer>
#include <QQuickPaintedItem>

class MapView;

// Draws one graphics overlay over a map view, covering the view: markers, lines, fills
// and texts at their coordinates. Painted again when the overlay or the view changes.
class GraphicsOverlayLayer : public QQuickPaintedItem
{
    Q_OBJECT

public:
    GraphicsOverlayLayer(GraphicsOverlay* overlay, MapView* map);

    const GraphicsOverlay* overlay() const { return m_overlay; }
    void paint(QPainter* painter) override;
    // The topmost graphic drawn within tolerance pixels of a view point.
    std::optional<qsizetype> hitTest(const QPointF& point, double tolerance) const;

private:
    void follow();
    QPolygonF toView(const QList<QPointF>& lonLat) const;
    void paintGraphic(QPainter* painter, const Graphic& graphic) const;
    void paintText(QPainter* painter, const Symbol& symbol, const QPointF& at) const;
    bool hits(const Graphic& graphic, const QPointF& point, double tolerance) const;

    QPointer<GraphicsOverlay> m_overlay;
    MapView* m_map;
};
