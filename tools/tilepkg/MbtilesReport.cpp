/*
 * Prints an MBTiles file's metadata, bounds, zoom range and tile counts, then the tiles whose
 * bytes no Qt image reader recognises; it can also list every stored tile. writeInfo calls
 * writeZooms and then writeUnrecognised, and each makes its own pass over the tiles through
 * MbtilesFile. If the zoom pass returns an error message, the report stops there and that message
 * is returned.
 */
#include "MbtilesReport.h"

#include <algorithm>
#include <map>
#include <QBuffer>
#include <QImageReader>
#include <tuple>

namespace {

// At most this many unreadable tiles are named; the rest are only counted.
constexpr int unrecognisedListed = 20;

QString orUnknown(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("unknown") : text;
}

bool isImage(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Guesses the format from the content of the bytes alone; an empty format name means no
    // available image plugin recognises them.
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

} // namespace

QString MbtilesReport::writeInfo(QTextStream& out) const
{
    out << "file: " << m_file.path() << "\n";
    out << "format: MBTiles, " << orUnknown(m_file.format()) << " tiles\n";
    out << "name: " << orUnknown(m_file.metadata(QStringLiteral("name"))) << "\n";
    out << "type: " << orUnknown(m_file.metadata(QStringLiteral("type"))) << "\n";
    if (const std::optional<QRectF> bounds = m_file.bounds()) {
        // An east edge past 180 is printed wrapped: 190 appears as -170, followed by the meridian
        // note.
        const bool crossing = bounds->right() > 180;
        out << QStringLiteral("bounds: west %1, south %2, east %3, north %4 (degrees)%5\n")
                   .arg(bounds->left(), 0, 'f', 4)
                   .arg(bounds->top(), 0, 'f', 4)
                   .arg(crossing ? bounds->right() - 360 : bounds->right(), 0, 'f', 4)
                   .arg(bounds->bottom(), 0, 'f', 4)
                   .arg(crossing ? QStringLiteral(", across the 180th meridian") : QString());
    } else {
        out << "bounds: unknown\n";
    }
    // The tile count and the unreadable-tile list are written only when the zoom pass read every
    // tile.
    const QString zooms = writeZooms(out);
    if (!zooms.isEmpty()) {
        return zooms;
    }
    out << "tiles: " << m_file.tileCount() << "\n";
    return writeUnrecognised(out);
}

QString MbtilesReport::writeZooms(QTextStream& out) const
{
    // std::map keeps zooms in ascending order, so the rows come out from the lowest zoom to the
    // highest.
    std::map<int, qsizetype> tilesByZoom;
    const QString unread = m_file.forEachTile(
        [&tilesByZoom](const MbtilesFile::StoredTile& tile) { ++tilesByZoom[tile.key.z]; });
    // The range comes from MbtilesFile itself, not from the counts gathered above.
    out << "zooms: " << m_file.minZoom() << "-" << m_file.maxZoom() << "\n";
    out << "tiles by zoom (zoom, tiles):\n";
    for (const auto& [zoom, count] : tilesByZoom) {
        out << "  " << zoom << "\t" << count << "\n";
    }
    return unread;
}

QString MbtilesReport::writeUnrecognised(QTextStream& out) const
{
    // One pass over the file's tiles in stored order, then listed by zoom, row and column.
    QList<TileKey> unreadable;
    const QString unread =
        m_file.forEachTileBytes([&unreadable](const TileKey& key, const QByteArray& bytes) {
            if (!isImage(bytes)) {
                unreadable << key;
            }
        });
    std::sort(unreadable.begin(), unreadable.end(), [](const TileKey& a, const TileKey& b) {
        return std::tie(a.z, a.y, a.x) < std::tie(b.z, b.y, b.x);
    });
    QStringList unrecognised;
    for (const TileKey& key : std::as_const(unreadable)) {
        unrecognised << QStringLiteral("zoom %1 row %2 column %3").arg(key.z).arg(key.y).arg(key.x);
    }
    out << "tiles not readable as images: " << unrecognised.size() << "\n";
    // With 25 unreadable tiles, 20 are named here and the line below adds "... and 5 more".
    for (qsizetype i = 0; i < unrecognised.size() && i < unrecognisedListed; ++i) {
        out << "  " << unrecognised.at(i) << "\n";
    }
    if (unrecognised.size() > unrecognisedListed) {
        out << "  ... and " << unrecognised.size() - unrecognisedListed << " more\n";
    }
    return unread;
}

QString MbtilesReport::writeList(QTextStream& out) const
{
    return m_file.forEachTile([&out](const MbtilesFile::StoredTile& tile) {
        // The zoom is written twice, filling the fifth column that the package list uses for web
        // zoom.
        out << tile.key.z << "\t" << tile.key.y << "\t" << tile.key.x << "\t" << tile.size << "\t"
            << tile.key.z << "\n";
    });
}
