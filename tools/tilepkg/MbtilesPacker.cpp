#include "MbtilesPacker.h"

#include "FolderTileSource.h"
#include "WebMercator.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <sqlite3.h>

namespace {

const char* const schema = "BEGIN;"
                           "CREATE TABLE metadata (name TEXT, value TEXT);"
                           "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER,"
                           " tile_row INTEGER, tile_data BLOB);"
                           "CREATE UNIQUE INDEX tile_index ON tiles"
                           " (zoom_level, tile_column, tile_row);";

double longitudeOf(int column, int zoom)
{
    return column * 360.0 / (1 << zoom) - 180.0;
}

double latitudeOf(int row, int zoom)
{
    return WebMercator::unproject(QPointF(0, row * double(WebMercator::tileSize)), zoom).y();
}

// An MBTiles file being written: the connection, and the error of its last statement.
class Writer
{
public:
    explicit Writer(const QString& path)
    {
        m_ok = sqlite3_open(QFile::encodeName(path).constData(), &m_db) == SQLITE_OK;
    }
    ~Writer() { sqlite3_close(m_db); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool execute(const char* sql)
    {
        m_ok = m_ok && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        return m_ok;
    }

    // One row of text and numbers or bytes, bound to the statement's parameters in order.
    bool insert(const char* sql, const QList<QVariant>& values)
    {
        sqlite3_stmt* statement = nullptr;
        m_ok = m_ok && sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK;
        QList<QByteArray> kept;
        for (int i = 0; m_ok && i < values.size(); ++i) {
            const QVariant& value = values.at(i);
            if (value.typeId() == QMetaType::Int) {
                sqlite3_bind_int(statement, i + 1, value.toInt());
            } else if (value.typeId() == QMetaType::QByteArray) {
                kept << value.toByteArray();
                sqlite3_bind_blob(statement, i + 1, kept.last().constData(),
                                  int(kept.last().size()), SQLITE_STATIC);
            } else {
                kept << value.toString().toUtf8();
                sqlite3_bind_text(statement, i + 1, kept.last().constData(),
                                  int(kept.last().size()), SQLITE_STATIC);
            }
        }
        m_ok = m_ok && sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
        return m_ok;
    }

    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3* m_db = nullptr;
    bool m_ok = false;
};

} // namespace

QList<TileKey> MbtilesPacker::tilesInFolder() const
{
    QList<TileKey> tiles;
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
        const QRectF tile(QPointF(longitudeOf(key.x, key.z), latitudeOf(key.y + 1, key.z)),
                          QPointF(longitudeOf(key.x + 1, key.z), latitudeOf(key.y, key.z)));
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
    if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("%1: %2").arg(
            out, QFileInfo::exists(out) ? QStringLiteral("exists already, not overwritten")
                                        : created.errorString());
        return false;
    }
    created.close();
    const auto [lowest, highest] = std::minmax_element(
        tiles.cbegin(), tiles.cend(), [](const TileKey& a, const TileKey& b) { return a.z < b.z; });
    *result = {tiles.size(), lowest->z, highest->z};
    if (!write(out, tiles, *result, error)) {
        QFile::remove(out);
        return false;
    }
    return true;
}

bool MbtilesPacker::write(const QString& out, const QList<TileKey>& tiles, const Result& zooms,
                          QString* error) const
{
    const QRectF bounds = boundsOf(tiles);
    const QString boundsText = QStringLiteral("%1,%2,%3,%4")
                                   .arg(bounds.left(), 0, 'f', 6)
                                   .arg(bounds.top(), 0, 'f', 6)
                                   .arg(bounds.right(), 0, 'f', 6)
                                   .arg(bounds.bottom(), 0, 'f', 6);
    const QList<QPair<QString, QString>> metadata = {
        {"name", QFileInfo(m_folder).absoluteFilePath().section(QLatin1Char('/'), -1)},
        {"format", "png"},
        {"bounds", boundsText},
        {"minzoom", QString::number(zooms.minZoom)},
        {"maxzoom", QString::number(zooms.maxZoom)},
        {"type", "baselayer"}};

    Writer writer(out);
    writer.execute(schema);
    for (const auto& [name, value] : metadata) {
        writer.insert("INSERT INTO metadata VALUES (?1, ?2)", {name, value});
    }
    const FolderTileSource folder(m_folder);
    for (const TileKey& key : tiles) {
        QFile tile(folder.pathOf(key));
        if (!tile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: %2").arg(tile.fileName(), tile.errorString());
            return false;
        }
        const int tmsRow = (1 << key.z) - 1 - key.y;
        if (!writer.insert("INSERT INTO tiles VALUES (?1, ?2, ?3, ?4)",
                           {key.z, key.x, tmsRow, tile.readAll()})) {
            break;
        }
    }
    if (!writer.execute("COMMIT;")) {
        *error = QStringLiteral("%1: %2").arg(out, writer.error());
        return false;
    }
    return true;
}
