#pragma once

#include "LandPolygons.h"

#include <QColor>
#include <QImage>
#include <QPointF>

// Draws 256-pixel Web Mercator tiles of the world: sea in one calm colour, land in
// another. Land beyond the projection's limit (±85.0511°, Antarctica) is drawn up to
// the limit, where the map ends.
class WorldTileRenderer
{
public:
    static constexpr int tileSize = 256;

    explicit WorldTileRenderer(QList<LandPolygons::Polygon> land);

    static QColor sea() { return QColor(0xa9, 0xc8, 0xdc); }
    static QColor land() { return QColor(0xe8, 0xe2, 0xcc); }

    // Where a longitude and latitude lie on the whole world's image at zoom z, in pixels
    // from its top-left corner (the map engine's projection; latitudes beyond its limit
    // are drawn at the limit).
    static QPointF project(double longitude, double latitude, int z);
    // The tile of column x and row y at zoom z.
    QImage render(int z, int x, int y) const;

private:
    QList<LandPolygons::Polygon> m_land;
};
