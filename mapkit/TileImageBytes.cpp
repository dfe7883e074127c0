/*
 * Classifies tile bytes as PNG, JPEG or damaged by their leading bytes and, for PNG, by walking
 * its chunks to the end chunk; usable() passes sound bytes through and otherwise tries
 * repairedPng, which restores the first four signature bytes and cuts off anything after the end
 * chunk.
 */
#include "TileImageBytes.h"

#include <QtEndian>

namespace {

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray signatureTail("\r\n\x1a\n", 4);
const QByteArray headerChunkStart("\0\0\0\x0dIHDR", 8);

// The length of a PNG up to and including its end chunk, walking the chunks from the
// signature; nothing when a chunk runs past the bytes or no end chunk comes.
std::optional<qsizetype> pngLength(const QByteArray& png)
{
    qsizetype at = pngSignature.size();
    // Each chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte checksum,
    // hence 12 bytes around the data.
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        // Checking the length against the whole size first keeps the sum below from overflowing on
        // a huge length.
        if (length > quint32(png.size())) {
            return std::nullopt;
        }
        const qsizetype next = at + 12 + qsizetype(length);
        if (next > png.size()) {
            return std::nullopt;
        }
        if (png.mid(at + 4, 4) == "IEND") {
            return next;
        }
        at = next;
    }
    return std::nullopt;
}

} // namespace

TileImageBytes::Kind TileImageBytes::kindOf(const QByteArray& bytes)
{
    if (bytes.startsWith(pngSignature)) {
        const std::optional<qsizetype> length = pngLength(bytes);
        // A PNG with bytes after its end chunk is Damaged here, which sends usable() to
        // repairedPng to cut them off.
        return length && *length == bytes.size() ? Kind::Png : Kind::Damaged;
    }
    if (bytes.startsWith("\xff\xd8\xff")) {
        return Kind::Jpeg;
    }
    return Kind::Damaged;
}

std::optional<QByteArray> TileImageBytes::usable(const QByteArray& bytes)
{
    if (kindOf(bytes) != Kind::Damaged) {
        return bytes;
    }
    return repairedPng(bytes);
}

std::optional<QByteArray> TileImageBytes::repairedPng(const QByteArray& bytes)
{
    QByteArray png = bytes;
    if (!png.startsWith(pngSignature)) {
        if (!png.startsWith(signatureTail + headerChunkStart)) {
            return std::nullopt;
        }
        png.prepend(pngSignature.left(4));
    }
    const std::optional<qsizetype> length = pngLength(png);
    if (!length) {
        return std::nullopt;
    }
    png.truncate(*length);
    return png;
}
