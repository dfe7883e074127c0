#include "MapView.h"

#include "TileLayerNode.h"
#include "WebMercator.h"

#include <cmath>
#include <QQuickWindow>

MapView::MapView(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setClip(true); // tiles reach past the edges; only the view's area is shown
    setAcceptedMouseButtons(Qt::LeftButton);
    connect(&m_loader, &TileImageLoader::tileReady, this, &QQuickItem::update);
}

MapView::~MapView() = default;

void MapView::changed()
{
    emit viewChanged();
    update();
}

void MapView::setCenter(const QGeoCoordinate& center)
{
    if (!center.isValid()) {
        return;
    }
    m_viewport.setCenter(center);
    changed();
}

void MapView::setZoomLevel(double zoom)
{
    m_viewport.setZoom(zoom);
    changed();
}

void MapView::setMinimumZoomLevel(double zoom)
{
    m_viewport.setZoomBounds(zoom, m_viewport.maximumZoom());
    emit zoomBoundsChanged();
    changed();
}

void MapView::setMaximumZoomLevel(double zoom)
{
    m_viewport.setZoomBounds(m_viewport.minimumZoom(), zoom);
    emit zoomBoundsChanged();
    changed();
}

void MapView::setTileFolder(const QString& folder)
{
    if (m_source && m_tileFolder == folder) {
        return;
    }
    m_tileFolder = folder;
    setTileSource(std::make_shared<FolderTileSource>(folder));
}

void MapView::setTileSource(std::shared_ptr<const TileSource> source)
{
    m_loader.clear();
    m_source = std::move(source);
    ++m_folderGeneration;
    emit tileFolderChanged();
    update();
}

QPointF MapView::fromCoordinate(const QGeoCoordinate& coordinate) const
{
    return m_viewport.toView(coordinate);
}

QGeoCoordinate MapView::toCoordinate(const QPointF& point) const
{
    return m_viewport.toCoordinate(point);
}

void MapView::pan(double dx, double dy)
{
    m_viewport.panBy(QPointF(-dx, -dy));
    changed();
}

void MapView::zoomAbout(const QPointF& point, double levels)
{
    m_viewport.zoomAbout(point, levels);
    changed();
}

void MapView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    m_viewport.setSize(newGeometry.size());
    changed();
}

void MapView::wheelEvent(QWheelEvent* event)
{
    if (!m_interactive) {
        event->ignore();
        return;
    }
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0) {
        zoomAbout(event->position(), notches);
    }
    event->accept();
}

void MapView::mousePressEvent(QMouseEvent* event)
{
    if (!m_interactive) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_lastDrag = event->position();
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        return;
    }
    const QPointF delta = event->position() - m_lastDrag;
    m_lastDrag = event->position();
    m_viewport.panBy(delta);
    changed();
}

void MapView::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

QSGNode* MapView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* layer = static_cast<TileLayerNode*>(old);
    if (!layer) {
        layer = new TileLayerNode;
    }
    if (!m_source || width() <= 0 || height() <= 0) {
        layer->show({}, window(), m_folderGeneration);
        return layer;
    }
    // Tiles of the whole level just below the zoom, scaled to it.
    const int level =
        std::clamp(int(std::floor(m_viewport.zoom())), 0, FolderTileSource::deepestZoom);
    const double scale = std::exp2(m_viewport.zoom() - level);
    const double shown = WebMercator::tileSize * scale;
    const QPointF topLeft = m_viewport.topLeft();
    const int tilesPerSide = 1 << level;
    const int firstColumn = int(std::floor(topLeft.x() / shown));
    const int lastColumn = int(std::floor((topLeft.x() + width()) / shown));
    const int firstRow = std::max(0, int(std::floor(topLeft.y() / shown)));
    const int lastRow =
        std::min(tilesPerSide - 1, int(std::floor((topLeft.y() + height()) / shown)));
    QList<TileLayerNode::Placed> placed;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // Columns repeat around the world.
            const int wrapped = ((column % tilesPerSide) + tilesPerSide) % tilesPerSide;
            const auto sourcing = m_source->sourceFor({level, wrapped, row});
            if (!sourcing) {
                continue;
            }
            const QImage image = m_loader.image(sourcing->tile, m_source);
            if (image.isNull()) {
                continue;
            }
            const QRectF target(column * shown - topLeft.x(), row * shown - topLeft.y(), shown,
                                shown);
            placed << TileLayerNode::Placed{sourcing->tile.id(), image, target, sourcing->part};
        }
    }
    layer->show(placed, window(), m_folderGeneration);
    return layer;
}
