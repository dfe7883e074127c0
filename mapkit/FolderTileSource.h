#pragma once

#include "TileKey.h"

#include <optional>
#include <QRectF>
#include <QSet>
#include <QString>

// Tiles in a flat folder (on disk or among the resources) named in the tile-cache
// scheme "osm_100-l-3-<zoom>-<column>-<row>.png". The folder is listed once; a wanted
// tile that the folder lacks is drawn from the nearest lower level's tile that covers
// it, so a folder of levels 8 to 10 still shows the map at level 12.
class FolderTileSource
{
public:
    static constexpr int deepestZoom = 29;

    // Where the image of a wanted tile comes from: a tile of the folder and the part of
    // it (in its own pixels) that covers the wanted one.
    struct Sourcing
    {
        TileKey tile;
        QRectF part;
    };

    explicit FolderTileSource(const QString& folder);

    static QString fileName(const TileKey& key);
    // The key of a scheme name; nothing for other names or numbers out of range.
    static std::optional<TileKey> keyOf(const QString& fileName);

    QString folder() const { return m_folder; }
    qsizetype tileCount() const { return m_tiles.size(); }
    bool contains(const TileKey& key) const { return m_tiles.contains(key.id()); }
    QString pathOf(const TileKey& key) const;
    std::optional<Sourcing> sourceFor(const TileKey& wanted) const;

private:
    QString m_folder;
    QSet<quint64> m_tiles;
};
