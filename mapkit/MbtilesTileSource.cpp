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

bool MbtilesTileSource::serves(const TileKey& key) const
{
    return key.z >= m_file->minZoom() && key.z <= m_file->maxZoom() && m_file->contains(key);
}

std::optional<TileSource::Sourcing> MbtilesTileSource::sourceFor(const TileKey& wanted) const
{
    return nearestCovering(wanted, m_tilePixels,
                           [this](const TileKey& key) { return serves(key); });
}

QImage MbtilesTileSource::read(const TileKey& key) const
{
    const std::optional<QByteArray> bytes = m_file->tile(key);
    if (!bytes) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    QImageReader reader;
    return readerOver(&buffer, &reader)
        ->read()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
