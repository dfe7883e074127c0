#pragma once

#include <memory>
#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>

// Where a download puts its tiles: a tile-cache folder, or one MBTiles file when the
// target's name ends in ".mbtiles". Tiles are given with the map's XYZ rows.
class TileTarget
{
public:
    // What the tiles of a download are: its box (as a QRectF: left west, top south, right
    // east, bottom north; a west east of east crosses longitude 180), its zooms (the world
    // tile's included) and where they come from.
    struct Description
    {
        QRectF box;
        int minZoom = 0;
        int maxZoom = 0;
        QString attribution;
    };

    // Tiles that were taken but could not be stored after all, and why.
    struct Loss
    {
        QStringList tiles;
        QString reason;
    };

    virtual ~TileTarget() = default;

    // The target of a path or a file URL: an MBTiles file or a tile-cache folder.
    static std::unique_ptr<TileTarget> open(const QString& target, const Description& description);
    static bool isMbtilesFile(const QString& target);
    // The MBTiles file of a path or a file URL picked for one: ".mbtiles" added when the
    // name lacks it, so that the download writes a file and not a folder.
    static QString mbtilesFileOf(const QString& target);

    virtual QString path() const = 0;
    // Whether tiles can be written (the folder exists or could be made, the file opened).
    virtual bool isUsable() const = 0;
    virtual QString unusableReason() const = 0;
    // How a tile is named in a failure ("osm_100-l-3-5-1-9.png", say).
    virtual QString nameOf(int zoom, int column, int row) const = 0;
    virtual bool contains(int zoom, int column, int row) const = 0;
    // Stores a tile, now or with the next batch. The loss names the tiles that could not be
    // stored: this one, or the ones its batch held.
    virtual Loss write(int zoom, int column, int row, const QByteArray& body) = 0;
    // Stores what is held back and completes the target's own description.
    virtual Loss finish() = 0;
};
