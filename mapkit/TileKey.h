#pragma once

#include <QtGlobal>

// One Web Mercator tile: zoom level, column and row.
struct TileKey
{
    int z = 0;
    int x = 0;
    int y = 0;

    bool operator==(const TileKey& other) const
    {
        return z == other.z && x == other.x && y == other.y;
    }
    // One number per tile of levels 0 to 29, for sets and caches.
    quint64 id() const { return (quint64(z) << 58) | (quint64(uint(x)) << 29) | quint64(uint(y)); }
};
