#pragma once

#include "TileSource.h"

#include <QSet>

// Tiles in a flat folder (on disk or among the resources) named in the tile-cache
// scheme "osm_100-l-3-<zoom>-<column>-<row>.png". The folder is listed once; a wanted
// tile that the folder lacks is drawn from the nearest lower level's tile that covers
// it, so a folder of levels 8 to 10 still shows the map at level 12.
class FolderTileSource : public TileSource
{
public:
    static constexpr int deepestZoom = 29;
    // A tile is 256 pixels; a huge file with a tile's name is not decoded whole.
    static constexpr int imageMegabytesAllowed = 64;

    explicit FolderTileSource(const QString& folder);

    static QString fileName(const TileKey& key);
    // The key of a scheme name; nothing for other names or numbers out of range.
    static std::optional<TileKey> keyOf(const QString& fileName);

    QString folder() const { return m_folder; }
    qsizetype tileCount() const override { return m_tiles.size(); }
    bool contains(const TileKey& key) const { return m_tiles.contains(key.id()); }
    QString pathOf(const TileKey& key) const;
    std::optional<Sourcing> sourceFor(const TileKey& wanted) const override;
    QImage read(const TileKey& key) const override;
    QString describe(const TileKey& key) const override { return pathOf(key); }

private:
    QString m_folder;
    QSet<quint64> m_tiles;
};
