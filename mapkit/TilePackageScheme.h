#pragma once

#include <optional>
#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

// How a tile package cuts the map into tiles, as its configuration states it: the
// spatial reference, the tile grid's origin and tile size, the levels of detail with
// their resolution and scale, the tile image format and the full extent. Read from a
// ".tpkx" package's root.json or from a ".tpk" package's conf.xml and conf.cdi.
struct TilePackageScheme
{
    struct Level
    {
        int level = 0;
        double resolution = 0; // map units per pixel
        double scale = 0;
    };

    int wkid = 0;
    QPointF origin; // top-left corner of the grid, in map units
    int tileSize = 256;
    int packetSize = 128; // a bundle holds packetSize x packetSize tiles
    QString tileFormat;
    QList<Level> levels;
    QRectF fullExtent;          // in map units, x to the right, y upwards (top() is ymin)
    bool describedAsV2 = false; // the configuration names the compact cache V2 storage

    bool isWebMercator() const;
    const Level* levelOf(int level) const;
    // The Web Mercator zoom whose tiles are this level's tiles; -1 when none is (another
    // projection or grid, or a resolution between two zooms).
    int webZoomOf(const Level& level) const;
    // The column and row of this package's grid that web tile column 0 and row 0 are at,
    // for a level with a web zoom.
    QPoint webTileOffset(const Level& level) const;
    // The full extent in degrees: west, south, east, north; nothing when unknown.
    std::optional<QRectF> extentInDegrees() const;

    // Nothing, with a reason in error, when the text is no such configuration.
    static std::optional<TilePackageScheme> fromRootJson(const QByteArray& json, QString* error);
    static std::optional<TilePackageScheme> fromConfXml(const QByteArray& xml, QString* error);
    // The envelope of a conf.cdi; nothing when it holds none.
    static std::optional<QRectF> extentFromConfCdi(const QByteArray& xml);
};
