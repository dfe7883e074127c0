/*
 * Finds the PNG tiles in a folder whose names FolderTileSource::keyOf accepts and writes them,
 * with metadata, into a new MBTiles file through MbtilesWriter. pack first checks that the folder
 * has tiles and claims the output path. write then builds the metadata, inserts the bytes of each
 * tile and commits. If write fails, pack deletes the output, so a failed run leaves no partly
 * written database.
 */
#include "MbtilesPacker.h"

#include "FolderTileSource.h"
#include "MbtilesWriter.h"
#include "WebMercator.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

double longitudeOf(int column, int zoom)
{
    // Columns split 360 degrees evenly: at zoom 2, column 1 gives 1 * 360 / 4 - 180 = -90, the
    // western edge of that column.
    return column * 360.0 / (1 << zoom) - 180.0;
}

double latitudeOf(int row, int zoom)
{
    // Gives the latitude of the northern edge of a row by unprojecting the row's top pixel;
    // passing row + 1 gives the southern edge.
    return WebMercator::unproject(QPointF(0, row * double(WebMercator::tileSize)), zoom).y();
}

} // namespace

QList<TileKey> MbtilesPacker::tilesInFolder() const
{
    QList<TileKey> tiles;
    // Only files ending in .png are read, and any name that keyOf rejects is skipped without an
    // error.
    const QStringList names = QDir(m_folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    for (const QString& name : names) {
        if (const std::optional<TileKey> key = FolderTileSource::keyOf(name)) {
            tiles << *key;
        }
    }
    return tiles;
}

QRectF MbtilesPacker::boundsOf(const QList<TileKey>& tiles)
{
    QRectF bounds;
    for (const TileKey& key : tiles) {
        // The southern latitude goes in the top-left corner, so top is south and bottom is north;
        // at zoom 0 the single tile spans -180 to 180 in longitude.
        const QRectF tile(QPointF(longitudeOf(key.x, key.z), latitudeOf(key.y + 1, key.z)),
                          QPointF(longitudeOf(key.x + 1, key.z), latitudeOf(key.y, key.z)));
        // The first tile seeds the bounds; an empty list returns a null QRectF.
        bounds = bounds.isNull() ? tile : bounds.united(tile);
    }
    return bounds;
}

bool MbtilesPacker::pack(const QString& out, Result* result, QString* error) const
{
    const QList<TileKey> tiles = tilesInFolder();
    if (tiles.isEmpty()) {
        *error = QStringLiteral("%1: no tiles named osm_100-l-3-ZOOM-COLUMN-ROW.png").arg(m_folder);
        return false;
    }
    QFile created(out);
    // NewOnly refuses a path that already exists, so no file is replaced; the exists check only
    // chooses which message to report.
    if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("%1: %2").arg(
            out, QFileInfo::exists(out) ? QStringLiteral("exists already, not overwritten")
                                        : created.errorString());
        return false;
    }
    // Closed at once: the empty file only reserves the path before MbtilesWriter opens it.
    created.close();
    // Compares zoom only: tiles at zooms 3, 5 and 4 give minZoom 3 and maxZoom 5.
    const auto [lowest, highest] = std::minmax_element(
        tiles.cbegin(), tiles.cend(), [](const TileKey& a, const TileKey& b) { return a.z < b.z; });
    *result = {tiles.size(), lowest->z, highest->z};
    if (!write(out, tiles, *result, error)) {
        // Also runs after a tile file could not be read, since write returns before committing.
        QFile::remove(out);
        return false;
    }
    return true;
}

bool MbtilesPacker::write(const QString& out, const QList<TileKey>& tiles, const Result& zooms,
                          QString* error) const
{
    const QList<QPair<QString, QString>> metadata = {
        {"name", QFileInfo(m_folder).absoluteFilePath().section(QLatin1Char('/'), -1)},
        {"format", "png"},
        {"bounds", MbtilesWriter::boundsText(boundsOf(tiles))},
        {"minzoom", QString::number(zooms.minZoom)},
        {"maxzoom", QString::number(zooms.maxZoom)},
        {"type", "baselayer"}};

    const std::unique_ptr<MbtilesWriter> writer = MbtilesWriter::open(out, error);
    if (!writer) {
        *error = QStringLiteral("%1: %2").arg(out, *error);
        return false;
    }
    // written short-circuits: after the first failed call, no more metadata or tiles reach the
    // writer, though each tile file is still opened.
    bool written = writer->begin();
    for (const auto& [name, value] : metadata) {
        written = written && writer->setMetadata(name, value);
    }
    const FolderTileSource folder(m_folder);
    for (const TileKey& key : tiles) {
        QFile tile(folder.pathOf(key));
        if (!tile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: %2").arg(tile.fileName(), tile.errorString());
            return false;
        }
        written = written && writer->insert(key, tile.readAll());
    }
    // commit runs only when every earlier step succeeded; either kind of failure reports the
    // writer's last error.
    if (!written || !writer->commit()) {
        *error = QStringLiteral("%1: %2").arg(out, writer->lastError());
        return false;
    }
    return true;
}
