/*
 * Fills one MBTiles file for a download through MbtilesWriter. The constructor opens the file and
 * writes its metadata in one transaction. write keeps fetched tiles in memory and stores them in a
 * single transaction once a batch is full or has waited long enough. finish stores the rest and
 * narrows the zoom entries to the tiles stored. m_held and m_heldKeys are appended to and cleared
 * together, so contains also sees tiles that are held but not yet in the file. If opening or
 * describing fails, m_file is null: later writes report the unusable reason, contains answers
 * false and finish does nothing.
 */
#include "TileMbtilesWriter.h"

#include "MbtilesFile.h"
#include "MbtilesWriter.h"

#include <algorithm>
#include <QFileInfo>

namespace {

// The latitude at which the square Web Mercator world ends; no tile reaches beyond it, so the
// bounds entry is clamped to it.
constexpr double mercatorLatitudeLimit = 85.0511287798;

} // namespace

TileMbtilesWriter::TileMbtilesWriter(const QString& path, const Description& description)
    : m_path(path)
{
    QString error;
    m_file = MbtilesWriter::open(path, &error);
    // A file that opens but cannot take its metadata is dropped as well, so isUsable is false
    // whenever the description was not committed.
    if (m_file && !describe(description, &error)) {
        m_file.reset();
    }
    if (!m_file) {
        // The reason names the path and the error of whichever step failed, opening or describing.
        m_unusableReason = QStringLiteral("the file %1 cannot be written: %2").arg(path, error);
    }
    // The batch timer counts from construction, so the first batch can also be stored by time
    // rather than only by size.
    m_sinceStored.start();
}

// Stores what a download left held back when it ends without finish().
TileMbtilesWriter::~TileMbtilesWriter()
{
    // A writer destroyed with an unusable file or an empty batch has nothing to store.
    if (m_file && !m_held.isEmpty()) {
        storeHeld();
    }
}

QRectF TileMbtilesWriter::boundsOf(const QRectF& box)
{
    // A west greater than east marks a box across longitude 180; for example, west 170 and east
    // -170 gives bounds from -180 to 180.
    const bool acrossTheDateLine = box.left() > box.right();
    const double west = acrossTheDateLine ? -180.0 : box.left();
    const double east = acrossTheDateLine ? 180.0 : box.right();
    // Clamping keeps polar boxes valid; for example, a box reaching south to -90 is stated as
    // reaching only to about -85.05.
    const double south = std::max(box.top(), -mercatorLatitudeLimit);
    const double north = std::min(box.bottom(), mercatorLatitudeLimit);
    return QRectF(QPointF(west, south), QPointF(east, north));
}

// Metadata first, in one transaction: what the file said before, widened to this
// download, so that a file left by an interrupted download still describes its tiles.
bool TileMbtilesWriter::describe(const Description& description, QString* error)
{
    QRectF bounds = boundsOf(description.box);
    // Bounds already stated in the file are merged in, so a second download of another area widens
    // the entry instead of replacing it.
    if (const auto stated = MbtilesFile::boundsOf(m_file->metadata(QStringLiteral("bounds")))) {
        bounds = bounds.united(*stated);
    }
    int minZoom = description.minZoom;
    int maxZoom = description.maxZoom;
    // Zooms of tiles already stored widen the range in the same way; finish narrows it again to
    // what is actually stored.
    if (const auto stored = m_file->storedZooms()) {
        minZoom = std::min(minZoom, stored->first);
        maxZoom = std::max(maxZoom, stored->second);
    }
    // A name or format the file already has is kept; otherwise the file's base name and png are
    // used.
    const QString name = m_file->metadata(QStringLiteral("name"));
    const QString format = m_file->metadata(QStringLiteral("format"));
    const QList<std::pair<QString, QString>> entries = {
        {"name", name.isEmpty() ? QFileInfo(m_path).completeBaseName() : name},
        {"format", format.isEmpty() ? QStringLiteral("png") : format},
        {"bounds", MbtilesWriter::boundsText(bounds)},
        {"minzoom", QString::number(minZoom)},
        {"maxzoom", QString::number(maxZoom)},
        {"type", "baselayer"},
        {"attribution", description.attribution}};
    // The && chain stops issuing setMetadata calls after the first failure, and the whole set is
    // rolled back, so no partial description is left.
    bool written = m_file->begin();
    for (const auto& [entry, value] : entries) {
        written = written && m_file->setMetadata(entry, value);
    }
    if (written && m_file->commit()) {
        return true;
    }
    *error = m_file->lastError();
    m_file->rollback();
    return false;
}

QString TileMbtilesWriter::nameOf(int zoom, int column, int row) const
{
    return QStringLiteral("the tile of zoom %1, column %2, row %3").arg(zoom).arg(column).arg(row);
}

bool TileMbtilesWriter::contains(int zoom, int column, int row) const
{
    const TileKey key{zoom, column, row};
    // Held tiles count as present, so a tile written earlier in the current batch is not fetched
    // again before the batch is stored.
    return m_file && (m_heldKeys.contains(key.id()) || m_file->contains(key));
}

TileTarget::Loss TileMbtilesWriter::write(int zoom, int column, int row, const QByteArray& body)
{
    if (!m_file) {
        // Without a file, each tile is reported lost on its own, named and with the reason fixed
        // at construction.
        return {{nameOf(zoom, column, row)}, m_unusableReason};
    }
    const TileKey key{zoom, column, row};
    m_held.append({key, body});
    m_heldKeys.insert(key.id());
    // The batch is stored on its 256th tile, or on any write that comes 10 seconds or more after
    // the last store. The timer is checked only here, so nothing is stored while no tile arrives.
    if (m_held.size() >= batchTiles || m_sinceStored.hasExpired(batchMilliseconds)) {
        return storeHeld();
    }
    return {};
}

TileTarget::Loss TileMbtilesWriter::finish()
{
    if (!m_file) {
        // Losses of an unusable file were already reported by each write, so finishing adds none.
        return {};
    }
    const Loss loss = storeHeld();
    // The zoom entries become exactly those of the stored tiles. For example, if 0 to 14 was
    // requested but only zooms up to 12 were stored, maxzoom becomes 12.
    const auto stored = m_file->storedZooms();
    if (stored && m_file->begin()) {
        m_file->setMetadata(QStringLiteral("minzoom"), QString::number(stored->first));
        m_file->setMetadata(QStringLiteral("maxzoom"), QString::number(stored->second));
        m_file->commit();
    }
    return loss;
}

// One transaction for the held tiles; the format entry follows the tiles' own bytes.
TileTarget::Loss TileMbtilesWriter::storeHeld()
{
    // The timer restarts even when nothing is held, so the 10-second wait always counts from the
    // latest attempt to store.
    m_sinceStored.restart();
    if (m_held.isEmpty()) {
        return {};
    }
    // The format is sniffed from the first held tile only, and the entry is rewritten only when
    // the sniffed format differs from it.
    const QString format = MbtilesWriter::formatOf(m_held.first().body);
    bool stored = m_file->begin();
    if (stored && !format.isEmpty() && format != m_file->metadata(QStringLiteral("format"))) {
        stored = m_file->setMetadata(QStringLiteral("format"), format);
    }
    for (const HeldTile& tile : std::as_const(m_held)) {
        stored = stored && m_file->insert(tile.key, tile.body);
    }
    stored = stored && m_file->commit();
    Loss loss;
    // On any failure the whole batch is reported lost under the file's last error, and the
    // transaction is rolled back.
    if (!stored) {
        loss = {heldNames(),
                QStringLiteral("it cannot be stored in %1: %2").arg(m_path, m_file->lastError())};
        m_file->rollback();
    }
    // The batch is cleared whether or not it was stored, so a failed batch is not retried and its
    // tiles stop counting as present.
    m_held.clear();
    m_heldKeys.clear();
    return loss;
}

QStringList TileMbtilesWriter::heldNames() const
{
    QStringList names;
    for (const HeldTile& tile : m_held) {
        names << nameOf(tile.key.z, tile.key.x, tile.key.y);
    }
    return names;
}
