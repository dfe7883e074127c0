/*
 * Filters a tile pixel by pixel in a 32-bit RGB format, keeping each pixel's alpha and changing
 * only its colour channels.
 */
#include "TileFilter.h"

#include <QColor>

QImage TileFilter::apply(const QImage& image, Kind kind)
{
    if (kind == Kind::Plain || image.isNull()) {
        return image;
    }
    // In these two formats each scanline is an array of QRgb, and ARGB32 is not premultiplied, so
    // channels can be halved independently of alpha.
    QImage filtered = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                    : QImage::Format_RGB32);
    for (int y = 0; y < filtered.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(filtered.scanLine(y));
        for (int x = 0; x < filtered.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (kind == Kind::Dimmed) {
                line[x] = qRgba(qRed(pixel) / 2, qGreen(pixel) / 2, qBlue(pixel) / 2, alpha);
            } else {
                // Rec. 601 luma, 0..255, scaled to the brightest red.
                const int luma =
                    (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000;
                // A white pixel (luma 255) becomes red 96; a mid grey of luma 128 becomes 128 * 96
                // / 255 = 48.
                line[x] = qRgba(luma * brightestRed / 255, 0, 0, alpha);
            }
        }
    }
    return filtered;
}
