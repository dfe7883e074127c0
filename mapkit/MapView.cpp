#include "MapView.h"

#include "GraphicsOverlayLayer.h"
#include "MapScale.h"
#include "TileLayerNode.h"
#include "WebMercator.h"

#include <cmath>
#include <QQuickWindow>

MapView::MapView(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setClip(true); // tiles reach past the edges; only the view's area is shown
    setAcceptedMouseButtons(Qt::LeftButton);
    // A finished tile only schedules a repaint; updatePaintNode then asks the loader for it again.
    connect(&m_loader, &TileImageLoader::tileReady, this, &QQuickItem::update);
    connect(&m_loader, &TileImageLoader::readFailed, this, &MapView::tileReadFailed);
}

MapView::~MapView() = default;

namespace {

constexpr double mercatorHalfWorld = 20037508.342789244;
constexpr double clickDistance = 4; // pixels a pointer may move and still click

} // namespace

void MapView::changed()
{
    emit viewChanged();
    // mapScaleChanged fires only when the zoom differs from the last one notified, so a plain pan
    // emits viewChanged alone.
    if (m_viewport.zoom() != m_shownZoom) {
        m_shownZoom = m_viewport.zoom();
        emit mapScaleChanged();
    }
    update();
}

double MapView::mapScale() const
{
    return MapScale::ofZoom(m_viewport.zoom());
}

void MapView::setMapScale(double scale)
{
    // A zero, negative, infinite or NaN scale is ignored, and the zoom stays.
    if (scale > 0 && std::isfinite(scale)) {
        setZoomLevel(MapScale::zoomOf(scale));
    }
}

void MapView::setMinimumMapScale(double scale)
{
    // An unusable scale resets the minimum to zoom 0, the whole world; a scale giving a negative
    // zoom is raised to 0.
    setMinimumZoomLevel(scale > 0 && std::isfinite(scale) ? std::max(0.0, MapScale::zoomOf(scale))
                                                          : 0.0);
}

void MapView::setViewpoint(const QGeoCoordinate& centre, double scale)
{
    if (centre.isValid()) {
        m_viewport.setCenter(centre);
    }
    if (scale > 0 && std::isfinite(scale)) {
        m_viewport.setZoom(MapScale::zoomOf(scale));
    }
    changed();
}

void MapView::setViewpointExtent(const QRectF& degrees)
{
    // Fitting divides by the view's size, so the extent is stored and geometryChange shows it
    // later.
    if (width() <= 0 || height() <= 0) {
        m_pendingExtent = degrees; // shown once the view has a size
        return;
    }
    showExtent(degrees);
}

void MapView::showExtent(const QRectF& degrees)
{
    m_pendingExtent.reset();
    // Corners are projected at zoom 0, so the fitting zoom is log2 of how many times the view
    // holds the extent. Example: an extent 2 by 1 zoom-0 pixels in an 800 by 600 view gives
    // log2(min(400, 600)), about 8.64.
    const QPointF corner1 = WebMercator::project(degrees.top(), degrees.left(), 0);
    const QPointF corner2 = WebMercator::project(degrees.bottom(), degrees.right(), 0);
    const QRectF world = QRectF(corner1, corner2).normalized();
    // The middle is taken in projected pixels, so it is the extent's visual centre rather than the
    // mean of its latitudes.
    const QPointF middle = WebMercator::unproject(world.center(), 0);
    m_viewport.setCenter(QGeoCoordinate(middle.y(), middle.x()));
    // An extent of zero width or height only recentres the view and keeps the zoom.
    if (world.width() > 0 && world.height() > 0) {
        m_viewport.setZoom(std::log2(std::min(width() / world.width(), height() / world.height())));
    }
    changed();
}

QPointF MapView::visibleCentreInMapUnits() const
{
    const QGeoCoordinate centre = m_viewport.center();
    const QPointF pixel = WebMercator::project(centre.latitude(), centre.longitude(), 0);
    const double size = WebMercator::worldSize(0);
    // x grows linearly with longitude; y runs from +mercatorHalfWorld at pixel row 0 to
    // -mercatorHalfWorld at the world's bottom row.
    return QPointF(centre.longitude() / 180 * mercatorHalfWorld,
                   mercatorHalfWorld - pixel.y() / size * 2 * mercatorHalfWorld);
}

void MapView::addOverlay(GraphicsOverlay* overlay)
{
    auto* layer = new GraphicsOverlayLayer(overlay, this);
    // Each new layer gets a higher z than the ones added before it.
    layer->setZ(m_overlayLayers.size());
    m_overlayLayers.append(layer);
    // Removing the layer on destruction keeps identify from touching a deleted layer.
    connect(layer, &QObject::destroyed, this, [this, layer] { m_overlayLayers.removeOne(layer); });
}

std::optional<qsizetype> MapView::identify(const GraphicsOverlay* overlay, const QPointF& point,
                                           double tolerance) const
{
    // Only the first layer showing the overlay is asked; an overlay never added gives no hit.
    for (const GraphicsOverlayLayer* layer : m_overlayLayers) {
        if (layer->overlay() == overlay) {
            return layer->hitTest(point, tolerance);
        }
    }
    return std::nullopt;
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
    // The same folder with a source already set does nothing; without a source, even the same
    // folder is loaded.
    if (m_source && m_tileFolder == folder) {
        return;
    }
    m_tileFolder = folder;
    setTileSource(std::make_shared<FolderTileSource>(folder));
}

void MapView::setTileSource(std::shared_ptr<const TileSource> source)
{
    // Clearing the loader and changing the generation passed to the tile layer keep the old
    // source's images from being reused.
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
    // pan negates its offset before panBy, while mouseMoveEvent passes the pointer's delta to
    // panBy as it is.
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
    // A pending extent is applied once the view first has a positive width and height.
    if (m_pendingExtent && width() > 0 && height() > 0) {
        showExtent(*m_pendingExtent);
    }
    changed();
}

void MapView::wheelEvent(QWheelEvent* event)
{
    if (!m_interactive) {
        event->ignore();
        return;
    }
    // angleDelta counts eighths of a degree, and a usual wheel notch is 120 of them, so each notch
    // zooms one level about the pointer; finer wheels give fractions.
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
    m_moved = false;
    m_lastDrag = event->position();
    m_pressedAt = event->position();
    event->accept();
    emit pointerPressed();
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        return;
    }
    // Once the pointer has strayed more than clickDistance pixels from the press, the gesture
    // stays a drag even if it comes back, and the release emits no click.
    m_moved = m_moved || QLineF(m_pressedAt, event->position()).length() > clickDistance;
    const QPointF delta = event->position() - m_lastDrag;
    m_lastDrag = event->position();
    m_viewport.panBy(delta);
    changed();
}

void MapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        return;
    }
    m_dragging = false;
    emit pointerReleased();
    if (!m_moved) {
        emit clicked(event->position());
    }
}

void MapView::setTileLook(TileLook look)
{
    if (look == m_tileLook) {
        return;
    }
    m_tileLook = look;
    emit tileLookChanged();
    update();
}

QSGNode* MapView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* layer = static_cast<TileLayerNode*>(old);
    if (!layer) {
        layer = new TileLayerNode;
    }
    // With no source or no size, the layer is still shown, with an empty list of tiles.
    if (!m_source || width() <= 0 || height() <= 0) {
        layer->show({}, window(), m_folderGeneration, TileFilter::Kind(m_tileLook));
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
    // Rows are clamped to the world's top and bottom; columns are not, because they repeat.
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
            // A null image is skipped for this frame; the loader's tileReady signal repaints the
            // view later.
            if (image.isNull()) {
                continue;
            }
            // The target uses the unwrapped column, so copies of the world lie side by side across
            // the antimeridian.
            const QRectF target(column * shown - topLeft.x(), row * shown - topLeft.y(), shown,
                                shown);
            placed << TileLayerNode::Placed{sourcing->tile.id(), image, target, sourcing->part};
        }
    }
    layer->show(placed, window(), m_folderGeneration, TileFilter::Kind(m_tileLook));
    return layer;
}
