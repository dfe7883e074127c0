#pragma once

#include "FolderTileSource.h"
#include "MapSurface.h"
#include "MapViewport.h"
#include "TileImageLoader.h"

#include <memory>
#include <optional>
#include <QGeoCoordinate>
#include <QQuickItem>
#include <QtQml/qqml.h>

// A moving map of 256-pixel Web Mercator tiles from a tile source (a tile-cache folder,
// or any other TileSource): centre, fractional
// zoom within bounds, wheel zoom about the pointer (one level per notch), dragging,
// and conversion between coordinates and item pixels for what is drawn over it. The
// tiles are read off the GUI thread and drawn by the scene graph; a tile the folder
// lacks is drawn from the nearest lower level. Code without Qt Quick drives it as a
// MapSurface: basemap, scale and viewpoint, graphics overlays drawn over the tiles in
// the order they were added, identify.
class GraphicsOverlayLayer;

class MapView : public QQuickItem, public MapSurface
{
    Q_OBJECT
    Q_INTERFACES(MapSurface)
    QML_ELEMENT
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY viewChanged)
    Q_PROPERTY(double zoomLevel READ zoomLevel WRITE setZoomLevel NOTIFY viewChanged)
    Q_PROPERTY(double minimumZoomLevel READ minimumZoomLevel WRITE setMinimumZoomLevel NOTIFY
                   zoomBoundsChanged)
    Q_PROPERTY(double maximumZoomLevel READ maximumZoomLevel WRITE setMaximumZoomLevel NOTIFY
                   zoomBoundsChanged)
    Q_PROPERTY(QString tileFolder READ tileFolder WRITE setTileFolder NOTIFY tileFolderChanged)
    Q_PROPERTY(int tileCount READ tileCount NOTIFY tileFolderChanged)
    Q_PROPERTY(double metresPerPixel READ metresPerPixel NOTIFY viewChanged)
    Q_PROPERTY(bool interactive MEMBER m_interactive NOTIFY interactiveChanged)
    // 1 : mapScale, at 96 pixels per inch.
    Q_PROPERTY(double mapScale READ mapScale WRITE setMapScale NOTIFY mapScaleChanged)
    // How the tiles are drawn: as they are, dimmed, or dimmed to red.
    Q_PROPERTY(TileLook tileLook READ tileLook WRITE setTileLook NOTIFY tileLookChanged)

public:
    // The same order as TileFilter::Kind.
    enum TileLook
    {
        PlainTiles,
        DimmedTiles,
        RedTiles
    };
    Q_ENUM(TileLook)

    explicit MapView(QQuickItem* parent = nullptr);
    ~MapView() override;

    QGeoCoordinate center() const { return m_viewport.center(); }
    void setCenter(const QGeoCoordinate& center);
    double zoomLevel() const { return m_viewport.zoom(); }
    void setZoomLevel(double zoom);
    double minimumZoomLevel() const { return m_viewport.minimumZoom(); }
    void setMinimumZoomLevel(double zoom);
    double maximumZoomLevel() const { return m_viewport.maximumZoom(); }
    void setMaximumZoomLevel(double zoom);
    QString tileFolder() const { return m_tileFolder; }
    // Shows the tiles of a tile-cache folder.
    void setTileFolder(const QString& folder);
    // Shows the tiles of any other source (a tile package, say).
    void setTileSource(std::shared_ptr<const TileSource> source);
    int tileCount() const { return m_source ? int(m_source->tileCount()) : 0; }
    double metresPerPixel() const { return m_viewport.metresPerPixel(); }
    const MapViewport& viewport() const { return m_viewport; }
    // The decoded tile images held now, in kilobytes (bounded).
    int tileCacheKilobytes() const { return m_loader.cachedKilobytes(); }

    // MapSurface
    void showTileSource(std::shared_ptr<const TileSource> source) override
    {
        setTileSource(source);
    }
    double mapScale() const override;
    void setMapScale(double scale) override;
    void setMinimumMapScale(double scale) override;
    void setViewpoint(const QGeoCoordinate& centre, double scale) override;
    void setViewpointExtent(const QRectF& degrees) override;
    QPointF visibleCentreInMapUnits() const override;
    void addOverlay(GraphicsOverlay* overlay) override;
    std::optional<qsizetype> identify(const GraphicsOverlay* overlay, const QPointF& point,
                                      double tolerance) const override;

    Q_INVOKABLE QPointF fromCoordinate(const QGeoCoordinate& coordinate) const;
    Q_INVOKABLE QGeoCoordinate toCoordinate(const QPointF& point) const;
    Q_INVOKABLE void pan(double dx, double dy);
    Q_INVOKABLE void zoomAbout(const QPointF& point, double levels);

    TileLook tileLook() const { return m_tileLook; }
    void setTileLook(TileLook look);

signals:
    void viewChanged();
    void tileLookChanged();
    void zoomBoundsChanged();
    void tileFolderChanged();
    void interactiveChanged();
    void mapScaleChanged();
    // The pointer went down on the map, and up again; a click is a press and release
    // without dragging, at that point of the view.
    void pointerPressed();
    void pointerReleased();
    void clicked(QPointF point);
    // A tile could not be read for a reason of the source's own (a damaged MBTiles file):
    // where names the tile, why gives SQLite's message. Sent for every such tile.
    void tileReadFailed(const QString& where, const QString& why);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void changed();
    void showExtent(const QRectF& degrees);

    MapViewport m_viewport;
    std::shared_ptr<const TileSource> m_source;
    QString m_tileFolder;
    TileImageLoader m_loader;
    QPointF m_lastDrag;
    QPointF m_pressedAt;
    bool m_moved = false;
    double m_shownZoom = -1;
    std::optional<QRectF> m_pendingExtent;
    QList<GraphicsOverlayLayer*> m_overlayLayers;
    bool m_dragging = false;
    bool m_interactive = true;
    TileLook m_tileLook = PlainTiles;
    int m_folderGeneration = 0;
};
