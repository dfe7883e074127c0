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
    // The bounds a scheme is read within; real packages keep well inside them (bundles of
    // 128 x 128 tiles, tiles of 256 or 512 pixels, levels 0 to 23). A scheme beyond them
    // is damaged or made up, and reading its bundles could take gigabytes or overflow.
    static constexpr int largestPacketSize = 1024; // a 1024 x 1024 bundle index takes 16 MB
    static constexpr int smallestTileSize = 128;   // half the smallest tile real packages use
    static constexpr int largestTileSize = 1024;   // twice the largest; 4 MB once decoded
    static constexpr int deepestLevel = 31;        // past the deepest web zoom drawn (29)
    // The full extent may reach this factor past the world's edge: packagers round it.
    static constexpr double worldEdgeTolerance = 1.001;

    struct Level
    {
        int level = 0;
        double resolution = 0; // map units per pixel
        double scale = 0;
    };

    int wkid = 0;
    QPointF origin;       // top-left corner of the grid, in map units
    int tileSize = 256;   // tile width in pixels; the map draws tiles this size square
    int tileRows = 256;   // tile height in pixels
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
    // Why this scheme is not one a package can be read by (a bundle size, tile size,
    // level count, level or extent outside the bounds every real package keeps to);
    // empty when it is.
    QString outOfBoundsReason() const;

    // Nothing, with a reason in error, when the text is no such configuration.
    static std::optional<TilePackageScheme> fromRootJson(const QByteArray& json, QString* error);
    static std::optional<TilePackageScheme> fromConfXml(const QByteArray& xml, QString* error);
    // The envelope of a conf.cdi; nothing when it holds none.
    static std::optional<QRectF> extentFromConfCdi(const QByteArray& xml);
};
