#pragma once

#include "GraphicsOverlay.h"
#include "TileSource.h"

#include <memory>
#include <optional>
#include <QGeoCoordinate>
#include <QObject>
#include <QRectF>

// What a map view offers to code that drives it without Qt Quick: its basemap, its
// scale (1 : mapScale) and viewpoint, its graphics overlays and identify. The map item
// implements it; the logger's tile-package map drives the item through it.
class MapSurface
{
public:
    virtual ~MapSurface() = default;

    // Shows the tiles of a source; none: an empty map.
    virtual void showTileSource(std::shared_ptr<const TileSource> source) = 0;
    virtual double mapScale() const = 0;
    virtual void setMapScale(double scale) = 0;
    // The farthest the user can zoom out, as a scale; 0: the whole world.
    virtual void setMinimumMapScale(double scale) = 0;
    virtual void setViewpoint(const QGeoCoordinate& centre, double scale) = 0;
    // Shows the whole of an extent given in degrees (x longitude, y latitude).
    virtual void setViewpointExtent(const QRectF& degrees) = 0;
    // The centre of the visible area in Web Mercator metres.
    virtual QPointF visibleCentreInMapUnits() const = 0;
    virtual void addOverlay(GraphicsOverlay* overlay) = 0;
    // The topmost graphic of the overlay within tolerance pixels of a view point.
    virtual std::optional<qsizetype> identify(const GraphicsOverlay* overlay, const QPointF& point,
                                              double tolerance) const = 0;
};

Q_DECLARE_INTERFACE(MapSurface, "org.pelagrin.mapkit.MapSurface/1.0")
