#include "MbtilesTileSource.h"

#include <QBuffer>
#include <QImageReader>

namespace {

QImageReader* readerOver(QBuffer* buffer, QImageReader* reader)
{
    buffer->open(QIODevice::ReadOnly);
    reader->setDevice(buffer);
    reader->setAllocationLimit(MbtilesTileSource::imageMegabytesAllowed);
    return reader;
}

} // namespace

MbtilesTileSource::MbtilesTileSource(std::shared_ptr<const MbtilesFile> file)
    : m_file(std::move(file))
{
    m_tilePixels = firstTileSide();
}

int MbtilesTileSource::firstTileSide() const
{
    const std::optional<TileKey> first = m_file->firstTile();
    const std::optional<QByteArray> bytes = first ? m_file->tile(*first) : std::nullopt;
    if (!bytes) {
        return defaultTilePixels;
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    QImageReader reader;
    const QSize size = readerOver(&buffer, &reader)->size();
    return size.width() > 0 && size.width() == size.height() ? size.width() : defaultTilePixels;
}

// A busy file is not waited for here (the map asks while it draws): the tile is taken as
// present, and its read on a worker thread waits, or asks to be tried again.
bool MbtilesTileSource::serves(const TileKey& key) const
{
    if (key.z < m_file->minZoom() || key.z > m_file->maxZoom()) {
        return false;
    }
    // A look-up that failed (a damaged file) is taken as present too: the tile's read then
    // fails with SQLite's message, which the map reports, rather than a lower zoom's tile
    // being drawn without a word.
    return m_file->presenceOf(key) != MbtilesFile::Outcome::Absent;
}

std::optional<TileSource::Sourcing> MbtilesTileSource::sourceFor(const TileKey& wanted) const
{
    return nearestCovering(wanted, m_tilePixels,
                           [this](const TileKey& key) { return serves(key); });
}

// A tile not found is read again later too: it was present when the map chose it, and a
// writer may be replacing it.
TileSource::Reading MbtilesTileSource::readTile(const TileKey& key) const
{
    const MbtilesFile::Lookup found = m_file->lookUpTile(key);
    if (found.outcome != MbtilesFile::Outcome::Found) {
        const bool failed = found.outcome == MbtilesFile::Outcome::Failed;
        return {QImage(), !failed, failed ? found.error : QString()};
    }
    QBuffer buffer;
    buffer.setData(found.bytes);
    QImageReader reader;
    return {
        readerOver(&buffer, &reader)->read().convertToFormat(QImage::Format_ARGB32_Premultiplied),
        false, QString()};
}

QString MbtilesTileSource::describe(const TileKey& key) const
{
    return QStringLiteral("%1 zoom %2 column %3 row %4 (TMS row %5)")
        .arg(m_file->path())
        .arg(key.z)
        .arg(key.x)
        .arg(key.y)
        .arg(MbtilesFile::tmsRowOf(key));
}
