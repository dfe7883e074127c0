/*
 * Opens or creates an SQLite file as an MBTiles store and writes tiles and metadata through
 * statements prepared once and reused. open() runs connect, makeOrCheckTables and
 * prepareStatements in that order, each needing the one before, and returns nothing with the error
 * set at the first that fails. Each reused statement is reset after each use. m_inTransaction lets
 * the destructor roll back only a transaction that begin() opened and commit() did not close.
 */
#include "MbtilesWriter.h"

#include <QFile>
#include <QStringList>
#include <sqlite3.h>

namespace {

// Every statement is IF NOT EXISTS, so running it over a file that already has these tables leaves
// them and their rows alone; the unique index is what makes insert's OR REPLACE keep one row per
// tile.
const char* const schema = "CREATE TABLE IF NOT EXISTS metadata (name TEXT, value TEXT);"
                           "CREATE TABLE IF NOT EXISTS tiles (zoom_level INTEGER,"
                           " tile_column INTEGER, tile_row INTEGER, tile_data BLOB);"
                           "CREATE UNIQUE INDEX IF NOT EXISTS tile_index ON tiles"
                           " (zoom_level, tile_column, tile_row);";

int tmsRowOf(const TileKey& key)
{
    // XYZ row 0 is at the north and TMS row 0 at the south: at zoom 2 (four rows) XYZ row 0
    // becomes TMS row 3, and row 3 becomes 0.
    return (1 << key.z) - 1 - key.y;
}

void bindKey(sqlite3_stmt* statement, const TileKey& key)
{
    sqlite3_bind_int(statement, 1, key.z);
    sqlite3_bind_int(statement, 2, key.x);
    sqlite3_bind_int(statement, 3, tmsRowOf(key));
}

void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because utf8 is destroyed when
    // this function returns, before the statement is stepped.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Steps a statement to its end and makes it ready for the next use.
bool runToEnd(sqlite3_stmt* statement)
{
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return done;
}

} // namespace

std::unique_ptr<MbtilesWriter> MbtilesWriter::open(const QString& path, QString* error)
{
    std::unique_ptr<MbtilesWriter> writer(new MbtilesWriter(path));
    if (!writer->connect(error) || !writer->makeOrCheckTables(error) ||
        !writer->prepareStatements(error)) {
        return nullptr;
    }
    return writer;
}

MbtilesWriter::~MbtilesWriter()
{
    // Statements are finalized before the connection is closed, since sqlite3_close refuses a
    // connection that still has unfinalized statements.
    rollback();
    for (sqlite3_stmt* statement :
         {m_insertTile, m_findTile, m_deleteMetadata, m_insertMetadata, m_readMetadata}) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(m_db);
}

QString MbtilesWriter::lastError() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

bool MbtilesWriter::connect(QString* error)
{
    // With CREATE, a path with no file gets a new empty database, and makeOrCheckTables then gives
    // it the tables.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr) !=
        SQLITE_OK) {
        *error = QStringLiteral("cannot be opened: %1").arg(lastError());
        return false;
    }
    // Waits for a reader (the map, a check with tilepkg) to let go instead of failing.
    sqlite3_busy_timeout(m_db, 5000);
    // A batch of tiles fits in the page cache, so that the file is locked against readers
    // only while the batch is committed, not from the moment the cache would overflow.
    execute("PRAGMA cache_size = -32768");
    return true;
}

// A new or empty file is given the two tables; a database with other tables and not
// these, or with tiles as a view (the deduplicated layout), is not written into.
bool MbtilesWriter::makeOrCheckTables(QString* error)
{
    sqlite3_stmt* query = nullptr;
    const char* sql = "SELECT count(*), sum(name = 'tiles' AND type = 'table'),"
                      " sum(name = 'tiles' AND type = 'view'), sum(name = 'metadata')"
                      " FROM sqlite_master WHERE type IN ('table', 'view')";
    // SQLite reads the file's header only at the first statement, so a file that is not SQLite
    // fails here with SQLITE_NOTADB.
    if (sqlite3_prepare_v2(m_db, sql, -1, &query, nullptr) != SQLITE_OK ||
        sqlite3_step(query) != SQLITE_ROW) {
        *error = sqlite3_errcode(m_db) == SQLITE_NOTADB
                     ? QStringLiteral("not an MBTiles file: not an SQLite database")
                     : QStringLiteral("cannot be read: %1").arg(lastError());
        sqlite3_finalize(query);
        return false;
    }
    const int objects = sqlite3_column_int(query, 0);
    const bool tilesTable = sqlite3_column_int(query, 1) > 0;
    const bool tilesView = sqlite3_column_int(query, 2) > 0;
    const bool metadataTable = sqlite3_column_int(query, 3) > 0;
    sqlite3_finalize(query);
    if (tilesView) {
        *error = QStringLiteral("its tiles are a view (deduplicated layout): tiles cannot be "
                                "added");
        return false;
    }
    // Only objects with neither table are refused; a file with just a metadata table, or just
    // tiles, has the missing table made by the schema.
    if (objects > 0 && !tilesTable && !metadataTable) {
        *error = QStringLiteral("not an MBTiles file: no tiles table");
        return false;
    }
    if (!execute(schema)) {
        *error = QStringLiteral("cannot be written: %1").arg(lastError());
        return false;
    }
    return true;
}

bool MbtilesWriter::prepareStatements(QString* error)
{
    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {"INSERT OR REPLACE INTO tiles (zoom_level, tile_column, tile_row, tile_data)"
         " VALUES (?1, ?2, ?3, ?4)",
         &m_insertTile},
        {"SELECT 1 FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3",
         &m_findTile},
        {"DELETE FROM metadata WHERE name = ?1", &m_deleteMetadata},
        {"INSERT INTO metadata (name, value) VALUES (?1, ?2)", &m_insertMetadata},
        {"SELECT value FROM metadata WHERE name = ?1", &m_readMetadata}};
    for (const auto& [sql, statement] : statements) {
        // Preparing fails when a table lacks a named column, such as a tiles table with no
        // tile_data, hence the message.
        if (sqlite3_prepare_v2(m_db, sql, -1, statement, nullptr) != SQLITE_OK) {
            *error = QStringLiteral("not an MBTiles file: %1").arg(lastError());
            return false;
        }
    }
    return true;
}

bool MbtilesWriter::execute(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool MbtilesWriter::begin()
{
    // IMMEDIATE takes the write lock at once, so a busy file fails here, after the busy timeout,
    // rather than at an insert halfway through a batch.
    m_inTransaction = execute("BEGIN IMMEDIATE");
    return m_inTransaction;
}

bool MbtilesWriter::commit()
{
    // A failed COMMIT leaves m_inTransaction set, so rollback() or the destructor still ends the
    // transaction.
    if (!execute("COMMIT")) {
        return false;
    }
    m_inTransaction = false;
    return true;
}

void MbtilesWriter::rollback()
{
    if (m_inTransaction) {
        execute("ROLLBACK");
        m_inTransaction = false;
    }
}

QString MbtilesWriter::metadata(const QString& name) const
{
    bindText(m_readMetadata, 1, name);
    QString value;
    // Only the first row of that name is read; a NULL value gives an empty string, as a missing
    // entry does.
    if (sqlite3_step(m_readMetadata) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_readMetadata, 0));
        value = QString::fromUtf8(text, sqlite3_column_bytes(m_readMetadata, 0));
    }
    sqlite3_reset(m_readMetadata);
    sqlite3_clear_bindings(m_readMetadata);
    return value;
}

bool MbtilesWriter::setMetadata(const QString& name, const QString& value)
{
    bindText(m_deleteMetadata, 1, name);
    bindText(m_insertMetadata, 1, name);
    bindText(m_insertMetadata, 2, value);
    // The metadata table has no unique key, so every row of that name is deleted before the one
    // new row is inserted; the insert runs only if the delete succeeded.
    return runToEnd(m_deleteMetadata) && runToEnd(m_insertMetadata);
}

bool MbtilesWriter::contains(const TileKey& key) const
{
    bindKey(m_findTile, key);
    const bool found = sqlite3_step(m_findTile) == SQLITE_ROW;
    sqlite3_reset(m_findTile);
    return found;
}

bool MbtilesWriter::insert(const TileKey& key, const QByteArray& bytes)
{
    bindKey(m_insertTile, key);
    // SQLITE_STATIC skips the copy; this holds because runToEnd steps the statement and clears the
    // binding before bytes can go out of scope.
    sqlite3_bind_blob(m_insertTile, 4, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
    return runToEnd(m_insertTile);
}

std::optional<std::pair<int, int>> MbtilesWriter::storedZooms() const
{
    sqlite3_stmt* query = nullptr;
    std::optional<std::pair<int, int>> zooms;
    // count(*) is checked because min and max are NULL on an empty table, which would read as
    // zooms 0 and 0.
    if (sqlite3_prepare_v2(m_db, "SELECT min(zoom_level), max(zoom_level), count(*) FROM tiles", -1,
                           &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW && sqlite3_column_int64(query, 2) > 0) {
        zooms = std::make_pair(sqlite3_column_int(query, 0), sqlite3_column_int(query, 1));
    }
    sqlite3_finalize(query);
    return zooms;
}

// A box whose east lies past 180 degrees crosses the 180th meridian: its east is written
// as the longitude it is (west then east of east); one that goes around the globe is
// written as the whole width.
QString MbtilesWriter::boundsText(const QRectF& bounds)
{
    // Example: left 170 and right 190 (width 20) give east 190 - 360 = -170, written after the
    // west as 170.000000 then -170.000000; a width of 360 or more gives -180 and 180.
    const bool aroundTheGlobe = bounds.width() >= 360;
    const double west = aroundTheGlobe ? -180.0 : bounds.left();
    const double east =
        aroundTheGlobe ? 180.0 : (bounds.right() > 180 ? bounds.right() - 360 : bounds.right());
    return QStringLiteral("%1,%2,%3,%4")
        .arg(west, 0, 'f', 6)
        .arg(bounds.top(), 0, 'f', 6)
        .arg(east, 0, 'f', 6)
        .arg(bounds.bottom(), 0, 'f', 6);
}

QString MbtilesWriter::formatOf(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return QStringLiteral("png");
    }
    if (bytes.startsWith("\xff\xd8\xff")) {
        return QStringLiteral("jpg");
    }
    // WebP is a RIFF container whose form type sits at offset 8, after the four-byte size.
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") {
        return QStringLiteral("webp");
    }
    return QString();
}
