#include "MbtilesFile.h"

#include "SqliteReadBurst.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>
#include <thread>

namespace {

// Between the tries of a tile's read on a busy file, the connection is free for others.
constexpr std::chrono::milliseconds retryPause{10};

// A writer's commit (or its journal not yet rolled back by it): the read can succeed later.
bool isTransient(int extendedCode)
{
    const int code = extendedCode & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED ||
           extendedCode == SQLITE_READONLY_ROLLBACK || extendedCode == SQLITE_READONLY_RECOVERY ||
           extendedCode == SQLITE_READONLY_CANTINIT;
}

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
    bool step()
    {
        m_code = sqlite3_step(m_statement);
        return m_code == SQLITE_ROW;
    }
    // The last step ended in an error, not at the last row.
    bool failed() const { return m_code != SQLITE_ROW && m_code != SQLITE_DONE; }
    QString text(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_code = SQLITE_OK;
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
    const double west = values[0], south = values[1], north = values[3];
    // West east of east: the box crosses the 180th meridian, its east lies past 180.
    const double east = values[2] < west ? values[2] + 360 : values[2];
    const bool inRange = west >= -180 && west <= 180 && values[2] >= -180 && values[2] <= 180 &&
                         south >= -90 && north <= 90 && west < east && south < north;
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
    // From here on a look-up waits for a commit only briefly while it holds the
    // connection (a presence check not at all); a tile's read tries again with the
    // connection let go.
    sqlite3_busy_timeout(file->m_db, 0);
    file->m_burst = std::make_unique<SqliteReadBurst>(file->m_db, file->m_mutex, burstLimit);
    return file;
}

MbtilesFile::MbtilesFile(const QString& path) : m_path(path) {}

MbtilesFile::~MbtilesFile()
{
    m_burst.reset();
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
    // No mutex of SQLite's own: every use of the connection holds m_mutex.
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(readOnlyUri(m_path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot open: %1").arg(lastError());
        return false;
    }
    // A program committing tiles to the file (PelagrinPrep) is waited for, not taken for
    // a file that is not MBTiles. The file's journal mode is left as it is: it is the
    // writer's, and other programs (GDAL, QGIS) read the file too.
    sqlite3_busy_timeout(m_db, int(openWait.count()));
    return true;
}

bool MbtilesFile::checkTables(QString* error)
{
    Statement tables(m_db, "SELECT count(*) FROM sqlite_master WHERE name = 'tiles' "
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
    Statement rows(m_db, "SELECT name, value FROM metadata");
    while (rows.isValid() && rows.step()) {
        m_metadata.insert(rows.text(0), rows.text(1));
    }
    if (rows.isValid() && rows.failed()) {
        *error = QStringLiteral("its metadata cannot be read: %1").arg(lastError());
        return false;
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
    Statement lowest(m_db, "SELECT min(zoom_level) FROM tiles");
    Statement highest(m_db, "SELECT max(zoom_level) FROM tiles");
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
        // Counted again next time when the file was busy.
        Statement count(m_db, "SELECT count(*) FROM tiles");
        if (!count.isValid() || !count.step()) {
            return 0;
        }
        m_tileCount = sqlite3_column_int64(count.get(), 0);
    }
    return *m_tileCount;
}

// Tries again while the file is busy with a writer's commit, letting the connection go
// between tries, until the wait is over.
MbtilesFile::Lookup MbtilesFile::lookUp(sqlite3_stmt* statement, const TileKey& key,
                                        std::chrono::milliseconds wait) const
{
    if (!isInsideItsZoom(key)) {
        return {Outcome::Absent, {}};
    }
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    const std::chrono::milliseconds heldFor = std::min(wait, heldWait);
    for (;;) {
        Lookup found;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            found = lookUpOnce(statement, key, heldFor);
        }
        if (found.outcome != Outcome::Busy || std::chrono::steady_clock::now() >= giveUp) {
            return found;
        }
        std::this_thread::sleep_for(retryPause);
    }
}

// Within the burst's read transaction; a look-up that fails ends it, so that nothing is
// held while the file is busy.
MbtilesFile::Lookup MbtilesFile::lookUpOnce(sqlite3_stmt* statement, const TileKey& key,
                                            std::chrono::milliseconds heldFor) const
{
    if (heldFor != m_busyTimeout) {
        sqlite3_busy_timeout(m_db, int(heldFor.count()));
        m_busyTimeout = heldFor;
    }
    m_burst->enter();
    sqlite3_bind_int(statement, 1, key.z);
    sqlite3_bind_int(statement, 2, key.x);
    sqlite3_bind_int(statement, 3, tmsRowOf(key));
    const int stepped = sqlite3_step(statement);
    Lookup found;
    if (stepped == SQLITE_ROW) {
        found.outcome = Outcome::Found;
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
        found.bytes = QByteArray(bytes, sqlite3_column_bytes(statement, 0));
    } else if (stepped == SQLITE_DONE) {
        found.outcome = Outcome::Absent;
    } else {
        found.outcome =
            isTransient(sqlite3_extended_errcode(m_db)) ? Outcome::Busy : Outcome::Failed;
        found.error = lastError();
    }
    sqlite3_reset(statement);
    if (found.outcome == Outcome::Found || found.outcome == Outcome::Absent) {
        m_burst->leave();
    } else {
        m_burst->end();
    }
    return found;
}

MbtilesFile::Outcome MbtilesFile::presenceOf(const TileKey& key) const
{
    return lookUp(m_presenceStatement, key, std::chrono::milliseconds(0)).outcome;
}

MbtilesFile::Lookup MbtilesFile::lookUpTile(const TileKey& key) const
{
    return lookUp(m_tileStatement, key, readWait);
}

std::optional<QByteArray> MbtilesFile::tile(const TileKey& key) const
{
    Lookup found = lookUpTile(key);
    return found.outcome == Outcome::Found ? std::optional<QByteArray>(std::move(found.bytes))
                                           : std::nullopt;
}

std::optional<TileKey> MbtilesFile::firstTile() const
{
    std::optional<TileKey> first;
    const std::lock_guard<std::mutex> lock(m_mutex);
    Statement row(m_db, "SELECT zoom_level, tile_column, tile_row FROM tiles "
                        "WHERE zoom_level BETWEEN 0 AND 29 ORDER BY zoom_level LIMIT 1");
    if (row.isValid() && row.step()) {
        first = xyzKeyOf(row.get());
    }
    return first;
}

QString MbtilesFile::integrityProblem() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    sqlite3_busy_timeout(m_db, int(readWait.count()));
    m_busyTimeout = readWait;
    Statement check(m_db, "PRAGMA quick_check");
    if (!check.isValid() || !check.step()) {
        return lastError();
    }
    const QString found = check.text(0);
    if (found == QLatin1String("ok")) {
        return {};
    }
    // The first problem named, without the heading of the database's name.
    QString first;
    for (const QString& line : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("***"))) {
            first = line.simplified();
            break;
        }
    }
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT)),
                                         first.isEmpty() ? found.simplified() : first);
}

QString MbtilesFile::forEachTile(const std::function<void(const StoredTile&)>& visit) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Statement rows(m_db, "SELECT zoom_level, tile_column, tile_row, length(tile_data) "
                         "FROM tiles ORDER BY zoom_level, tile_row DESC, tile_column");
    while (rows.isValid() && rows.step()) {
        if (const std::optional<TileKey> key = xyzKeyOf(rows.get())) {
            visit({*key, sqlite3_column_int64(rows.get(), 3)});
        }
    }
    return !rows.isValid() || rows.failed() ? lastError() : QString();
}

QString MbtilesFile::forEachTileBytes(
    const std::function<void(const TileKey& key, const QByteArray& bytes)>& visit) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Statement rows(m_db, "SELECT zoom_level, tile_column, tile_row, tile_data FROM tiles");
    while (rows.isValid() && rows.step()) {
        if (const std::optional<TileKey> key = xyzKeyOf(rows.get())) {
            // The bytes first, then their length, as SQLite asks.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(rows.get(), 3));
            visit(*key, QByteArray::fromRawData(bytes, sqlite3_column_bytes(rows.get(), 3)));
        }
    }
    return !rows.isValid() || rows.failed() ? lastError() : QString();
}
