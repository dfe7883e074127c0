#include "MbtilesFile.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace {

// One statement, finalised when it goes out of scope.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_statement != nullptr; }
    sqlite3_stmt* get() const { return m_statement; }
    bool step() const { return sqlite3_step(m_statement) == SQLITE_ROW; }
    QString text(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// Read-only; immutable as well when the file or its folder cannot be written (read-only
// media), so that SQLite looks for no journal and takes no lock.
QByteArray readOnlyUri(const QString& path)
{
    const QFileInfo file(path);
    const bool writable = file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
    return QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded() +
           (writable ? "?mode=ro" : "?mode=ro&immutable=1");
}

std::optional<int> zoomOf(const QString& text)
{
    bool ok = false;
    const int zoom = text.trimmed().toInt(&ok);
    return ok && zoom >= 0 && zoom <= MbtilesFile::deepestZoom ? std::optional<int>(zoom)
                                                               : std::nullopt;
}

bool isInsideItsZoom(const TileKey& key)
{
    return key.z >= 0 && key.z <= MbtilesFile::deepestZoom && key.x >= 0 && key.y >= 0 &&
           key.x < (1 << key.z) && key.y < (1 << key.z);
}

// The XYZ key of a row whose first three columns are zoom, column and TMS row; nothing
// when it lies outside its zoom's grid.
std::optional<TileKey> xyzKeyOf(sqlite3_stmt* row)
{
    const int zoom = sqlite3_column_int(row, 0);
    if (zoom < 0 || zoom > MbtilesFile::deepestZoom) {
        return std::nullopt;
    }
    const TileKey key{zoom, sqlite3_column_int(row, 1),
                      (1 << zoom) - 1 - sqlite3_column_int(row, 2)};
    return isInsideItsZoom(key) ? std::optional<TileKey>(key) : std::nullopt;
}

} // namespace

std::optional<QRectF> MbtilesFile::boundsOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toDouble(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    const double west = values[0], south = values[1], east = values[2], north = values[3];
    const bool inRange =
        west >= -180 && east <= 180 && south >= -90 && north <= 90 && west < east && south < north;
    return inRange ? std::optional<QRectF>(QRectF(QPointF(west, south), QPointF(east, north)))
                   : std::nullopt;
}

std::unique_ptr<MbtilesFile> MbtilesFile::open(const QString& path, QString* error)
{
    std::unique_ptr<MbtilesFile> file(new MbtilesFile(path));
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("no such file");
        return nullptr;
    }
    if (!file->connect(error) || !file->checkTables(error) || !file->readMetadata(error) ||
        !file->prepareLookups(error) || !file->readZooms(error)) {
        return nullptr;
    }
    return file;
}

MbtilesFile::~MbtilesFile()
{
    sqlite3_finalize(m_tileStatement);
    sqlite3_finalize(m_presenceStatement);
    sqlite3_close(m_db);
}

QString MbtilesFile::lastError() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

bool MbtilesFile::connect(QString* error)
{
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(readOnlyUri(m_path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot open: %1").arg(lastError());
        return false;
    }
    // Each tile's look-up takes and drops its own shared lock (slower than keeping one),
    // so that PelagrinPrep can add tiles to the file the map is showing.
    return true;
}

bool MbtilesFile::checkTables(QString* error)
{
    const Statement tables(m_db, "SELECT count(*) FROM sqlite_master WHERE name = 'tiles' "
                                 "AND type IN ('table', 'view')");
    if (!tables.isValid() || !tables.step()) {
        *error = sqlite3_errcode(m_db) == SQLITE_NOTADB
                     ? QStringLiteral("not an MBTiles file: not an SQLite database")
                     : QStringLiteral("not an MBTiles file: %1").arg(lastError());
        return false;
    }
    if (sqlite3_column_int(tables.get(), 0) == 0) {
        *error = QStringLiteral("not an MBTiles file: no tiles table");
        return false;
    }
    return true;
}

// The metadata table is read whole (a few short rows). A file without one is still read:
// its zooms then come from its tiles.
bool MbtilesFile::readMetadata(QString* error)
{
    const Statement rows(m_db, "SELECT name, value FROM metadata");
    while (rows.isValid() && rows.step()) {
        m_metadata.insert(rows.text(0), rows.text(1));
    }
    if (format().compare(QLatin1String("pbf"), Qt::CaseInsensitive) == 0) {
        *error = QStringLiteral("vector tiles (pbf) cannot be drawn");
        return false;
    }
    m_bounds = boundsOf(metadata(QStringLiteral("bounds")));
    return true;
}

bool MbtilesFile::prepareLookups(QString* error)
{
    const char* tileSql = "SELECT tile_data FROM tiles "
                          "WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3";
    const char* presenceSql = "SELECT 1 FROM tiles "
                              "WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3";
    if (sqlite3_prepare_v2(m_db, tileSql, -1, &m_tileStatement, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, presenceSql, -1, &m_presenceStatement, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("not an MBTiles file: %1").arg(lastError());
        return false;
    }
    return true;
}

// The stored zooms by two look-ups the tiles' index answers at once; the tiles are not
// counted here (a count reads the whole index: tens of milliseconds for 100,000 tiles).
bool MbtilesFile::readZooms(QString* error)
{
    const Statement lowest(m_db, "SELECT min(zoom_level) FROM tiles");
    const Statement highest(m_db, "SELECT max(zoom_level) FROM tiles");
    if (!lowest.isValid() || !lowest.step() || !highest.isValid() || !highest.step()) {
        *error = QStringLiteral("not an MBTiles file: %1").arg(lastError());
        return false;
    }
    const std::optional<int> storedMin = zoomOf(lowest.text(0));
    const std::optional<int> storedMax = zoomOf(highest.text(0));
    const std::optional<int> statedMin = zoomOf(metadata(QStringLiteral("minzoom")));
    const std::optional<int> statedMax = zoomOf(metadata(QStringLiteral("maxzoom")));
    m_minZoom = statedMin.value_or(storedMin.value_or(0));
    m_maxZoom = statedMax.value_or(storedMax.value_or(-1));
    return true;
}

qsizetype MbtilesFile::tileCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_tileCount) {
        const Statement count(m_db, "SELECT count(*) FROM tiles");
        m_tileCount = count.isValid() && count.step() ? sqlite3_column_int64(count.get(), 0) : 0;
    }
    return *m_tileCount;
}

std::optional<QByteArray> MbtilesFile::lookUp(sqlite3_stmt* statement, const TileKey& key) const
{
    if (!isInsideItsZoom(key)) {
        return std::nullopt;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    sqlite3_reset(statement);
    sqlite3_bind_int(statement, 1, key.z);
    sqlite3_bind_int(statement, 2, key.x);
    sqlite3_bind_int(statement, 3, tmsRowOf(key));
    if (sqlite3_step(statement) != SQLITE_ROW) {
        sqlite3_reset(statement);
        return std::nullopt;
    }
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
    QByteArray data(bytes, sqlite3_column_bytes(statement, 0));
    sqlite3_reset(statement);
    return data;
}

bool MbtilesFile::contains(const TileKey& key) const
{
    return lookUp(m_presenceStatement, key).has_value();
}

std::optional<QByteArray> MbtilesFile::tile(const TileKey& key) const
{
    return lookUp(m_tileStatement, key);
}

std::optional<TileKey> MbtilesFile::firstTile() const
{
    std::optional<TileKey> first;
    const std::lock_guard<std::mutex> lock(m_mutex);
    const Statement row(m_db, "SELECT zoom_level, tile_column, tile_row FROM tiles "
                              "WHERE zoom_level BETWEEN 0 AND 29 ORDER BY zoom_level LIMIT 1");
    if (row.isValid() && row.step()) {
        first = xyzKeyOf(row.get());
    }
    return first;
}

void MbtilesFile::forEachTile(const std::function<void(const StoredTile&)>& visit) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const Statement rows(m_db, "SELECT zoom_level, tile_column, tile_row, length(tile_data) "
                               "FROM tiles ORDER BY zoom_level, tile_row DESC, tile_column");
    while (rows.isValid() && rows.step()) {
        if (const std::optional<TileKey> key = xyzKeyOf(rows.get())) {
            visit({*key, sqlite3_column_int64(rows.get(), 3)});
        }
    }
}

void MbtilesFile::forEachTileBytes(
    const std::function<void(const TileKey& key, const QByteArray& bytes)>& visit) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const Statement rows(m_db, "SELECT zoom_level, tile_column, tile_row, tile_data FROM tiles");
    while (rows.isValid() && rows.step()) {
        if (const std::optional<TileKey> key = xyzKeyOf(rows.get())) {
            // The bytes first, then their length, as SQLite asks.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(rows.get(), 3));
            visit(*key, QByteArray::fromRawData(bytes, sqlite3_column_bytes(rows.get(), 3)));
        }
    }
}
