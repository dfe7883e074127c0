/*
 * Finds the tile at or above a wanted one that the source has, climbing one zoom at a time.
 */
#include "TileSource.h"

std::optional<TileSource::Sourcing>
TileSource::nearestCovering(const TileKey& wanted, double tilePixels,
                            const std::function<bool(const TileKey&)>& has)
{
    for (int levelsUp = 0; levelsUp <= wanted.z; ++levelsUp) {
        const TileKey covering{wanted.z - levelsUp, wanted.x >> levelsUp, wanted.y >> levelsUp};
        if (!has(covering)) {
            continue;
        }
        // For wanted z 5, x 13, y 6 found two levels up at (3, 3, 1): side 256 / 4 = 64, mask 3,
        // part (64, 128, 64, 64).
        const double side = tilePixels / (1 << levelsUp);
        const int mask = (1 << levelsUp) - 1;
        return Sourcing{covering,
                        QRectF((wanted.x & mask) * side, (wanted.y & mask) * side, side, side)};
    }
    return std::nullopt;
}
