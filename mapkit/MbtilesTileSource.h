#pragma once

#include "MbtilesFile.h"
#include "TileSource.h"

#include <memory>

// An MBTiles file as the map's tile source: its PNG, JPEG or WebP tiles (decoded by
// Qt's image plug-ins) at their XYZ places; a wanted tile the file lacks is drawn from
// the nearest lower zoom's tile that covers it. A tile that cannot be decoded is a
// null image; a read that SQLite fails (a damaged file) says why. While another program
// commits to the file, a tile whose presence cannot be
// learnt at once is taken as present, and a read that finds the file still busy asks to
// be tried again: the map waits for the tile rather than forgetting it.
class MbtilesTileSource : public TileSource
{
public:
    static constexpr int imageMegabytesAllowed = 64;
    static constexpr int defaultTilePixels = 256;

    explicit MbtilesTileSource(std::shared_ptr<const MbtilesFile> file);

    const MbtilesFile& file() const { return *m_file; }
    // The side of the file's tiles in pixels, from its first tile (256 when unknown).
    int tilePixels() const { return m_tilePixels; }
    qsizetype tileCount() const override { return m_file->tileCount(); }
    std::optional<Sourcing> sourceFor(const TileKey& wanted) const override;
    QImage read(const TileKey& key) const override { return readTile(key).image; }
    Reading readTile(const TileKey& key) const override;
    QString describe(const TileKey& key) const override;

private:
    bool serves(const TileKey& key) const;
    int firstTileSide() const;

    std::shared_ptr<const MbtilesFile> m_file;
    int m_tilePixels = defaultTilePixels;
};
