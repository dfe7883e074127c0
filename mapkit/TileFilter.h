#pragma once

#include <QImage>

// What a tile image goes through before it is drawn: nothing, dimming (every channel at
// half, so nothing brighter than mid-grey), or dimming to red alone (the brightness of
// each pixel as a dim red, no green or blue), for a screen on a dark bridge.
class TileFilter
{
public:
    enum class Kind
    {
        Plain,
        Dimmed,
        Red
    };

    // The brightest red a red tile pixel takes (a white pixel of the tile).
    static constexpr int brightestRed = 96;

    // The filtered image (the image itself when plain), in an opaque or alpha RGB format.
    static QImage apply(const QImage& image, Kind kind);
};
