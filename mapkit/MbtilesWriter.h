#pragma once

#include "TileKey.h"

#include <memory>
#include <optional>
#include <QByteArray>
#include <QRectF>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// An MBTiles file opened for writing: made with its metadata and tiles tables when new,
// or one already made (by this class or by another tool), to add tiles to. Tiles are
// given with the map's XYZ rows and stored at their TMS rows (row 0 at the south); a tile
// given twice keeps the last bytes. Changes go in transactions the caller opens and
// commits; one left open is rolled back when the writer closes. SQLite's rollback journal
// keeps the file valid whatever moment the process ends at.
class MbtilesWriter
{
public:
    static std::unique_ptr<MbtilesWriter> open(const QString& path, QString* error);
    ~MbtilesWriter();
    MbtilesWriter(const MbtilesWriter&) = delete;
    MbtilesWriter& operator=(const MbtilesWriter&) = delete;

    QString path() const { return m_path; }
    // The error of the last statement that failed.
    QString lastError() const;

    bool begin();
    bool commit();
    // Drops the changes of the open transaction, if one is open.
    void rollback();

    // Empty when the file has no such entry.
    QString metadata(const QString& name) const;
    // Replaces the entry of that name.
    bool setMetadata(const QString& name, const QString& value);
    bool contains(const TileKey& key) const;
    bool insert(const TileKey& key, const QByteArray& bytes);
    // The lowest and highest zoom of the stored tiles; nothing while there are none.
    std::optional<std::pair<int, int>> storedZooms() const;

    // "west,south,east,north" as the metadata's bounds entry holds it (QRectF: left west,
    // top south, right east, bottom north; an east past 180 degrees crosses the 180th
    // meridian and is written west of the west, as MbtilesFile reads it).
    static QString boundsText(const QRectF& bounds);
    // The metadata's format name of a tile's bytes ("png", "jpg", "webp"); empty when
    // they are none of these.
    static QString formatOf(const QByteArray& bytes);

private:
    explicit MbtilesWriter(const QString& path) : m_path(path) {}
    bool connect(QString* error);
    bool makeOrCheckTables(QString* error);
    bool prepareStatements(QString* error);
    bool execute(const char* sql);

    QString m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insertTile = nullptr;
    sqlite3_stmt* m_findTile = nullptr;
    sqlite3_stmt* m_deleteMetadata = nullptr;
    sqlite3_stmt* m_insertMetadata = nullptr;
    sqlite3_stmt* m_readMetadata = nullptr;
    bool m_inTransaction = false;
};
