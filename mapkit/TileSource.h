#pragma once

#include "TileKey.h"

#include <functional>
#include <optional>
#include <QImage>
#include <QRectF>
#include <QString>

// Where a map's tiles come from (a tile-cache folder, a tile package, ...). The map asks
// which of the source's tiles covers a wanted one, and reads tiles on worker threads:
// read() must be safe to call from several threads at once.
class TileSource
{
public:
    // The image of a wanted tile: a tile of the source and the part of it (in its own
    // pixels) that covers the wanted one.
    struct Sourcing
    {
        TileKey tile;
        QRectF part;
    };

    // A tile's image, or a null image and whether to read it again later: the source
    // could not be read just now (a file another program is committing to), as opposed
    // to a tile that is damaged, which is never read again.
    struct Reading
    {
        QImage image;
        bool again = false;
        // Why the source itself could not be read (a damaged file: "database disk image is
        // malformed"), as opposed to a tile that is no image; empty otherwise.
        QString failure;
    };

    virtual ~TileSource() = default;

    virtual qsizetype tileCount() const = 0;
    virtual std::optional<Sourcing> sourceFor(const TileKey& wanted) const = 0;
    // The decoded tile; a null image when it cannot be read.
    virtual QImage read(const TileKey& key) const = 0;
    // The decoded tile, saying whether a failed read is worth another try.
    virtual Reading readTile(const TileKey& key) const { return {read(key), false}; }
    // Where the tile is, for messages.
    virtual QString describe(const TileKey& key) const = 0;

protected:
    // The wanted tile drawn from the nearest level at or above it whose covering tile
    // the source has: a 2^n x 2^n part of that tile for n levels up.
    static std::optional<Sourcing> nearestCovering(const TileKey& wanted, double tilePixels,
                                                   const std::function<bool(const TileKey&)>& has);
};
