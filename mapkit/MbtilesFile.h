#pragma once

#include "TileKey.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QByteArray>
#include <QHash>
#include <QRectF>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;
class SqliteReadBurst;

// An MBTiles file (SQLite: a metadata table of names and values and a tiles table or
// view of zoom, column, TMS row and image bytes) opened read-only. Tiles are asked for
// and given with the map's XYZ rows (row 0 at the north); the file stores TMS rows
// (row 0 at the south). Raster files only: vector tiles are refused at open.
// Safe to use from several threads at once: one connection, its statements used one
// thread at a time. Another program (PelagrinPrep) may add tiles to the file while it is
// open: look-ups close together share one read transaction that ends within
// burstLimit (SqliteReadBurst), so the writer's commit waits at most that long; a look-up
// that meets the writer's commit waits for it, and says so when it could not wait long
// enough: a busy file is never taken for a missing tile. An open during a commit waits.
class MbtilesFile
{
public:
    static constexpr int deepestZoom = 29;
    // How long look-ups close together share one read transaction.
    static constexpr std::chrono::milliseconds burstLimit{10};
    // How long opening waits for a writer's commit, and a tile's read, in all.
    static constexpr std::chrono::milliseconds openWait{5000};
    static constexpr std::chrono::milliseconds readWait{5000};
    // How long a tile's read waits for a commit while it holds the connection (the map
    // asks whether tiles are present while it draws: it must not stall long behind it).
    static constexpr std::chrono::milliseconds heldWait{20};

    // What a look-up found: the tile, no such tile, the file busy with a writer's commit
    // for longer than the look-up waits (ask again later), or an error reading it.
    enum class Outcome
    {
        Found,
        Absent,
        Busy,
        Failed
    };
    struct Lookup
    {
        Outcome outcome = Outcome::Failed;
        QByteArray bytes;
        QString error; // Failed: SQLite's message ("database disk image is malformed")
    };

    struct StoredTile
    {
        TileKey key; // XYZ
        qint64 size = 0;
    };

    static std::unique_ptr<MbtilesFile> open(const QString& path, QString* error);
    ~MbtilesFile();
    MbtilesFile(const MbtilesFile&) = delete;
    MbtilesFile& operator=(const MbtilesFile&) = delete;

    QString path() const { return m_path; }
    QString metadata(const QString& name) const { return m_metadata.value(name); }
    // The metadata's "format" ("png", "jpg", "webp"), or empty when not stated.
    QString format() const { return m_metadata.value(QStringLiteral("format")); }
    // From the metadata's minzoom and maxzoom, or from the tiles present.
    int minZoom() const { return m_minZoom; }
    int maxZoom() const { return m_maxZoom; }
    // West, south, east, north in degrees, from the metadata's "bounds" (as a QRectF:
    // left west, top south, right east, bottom north). A box that crosses the 180th
    // meridian (its west east of its east) has its east past 180 degrees: 170 to -170
    // is left 170, right 190.
    std::optional<QRectF> bounds() const { return m_bounds; }
    // Counted when first asked for.
    qsizetype tileCount() const;

    // Whether the tile is stored; does not wait for a writer's commit (Busy then).
    Outcome presenceOf(const TileKey& key) const;
    // The tile's stored bytes; waits up to readWait for a writer's commit.
    Lookup lookUpTile(const TileKey& key) const;
    bool contains(const TileKey& key) const { return presenceOf(key) == Outcome::Found; }
    // The tile's stored bytes; nothing when there is no such tile or it cannot be read.
    std::optional<QByteArray> tile(const TileKey& key) const;
    // One stored tile (the first by zoom), to learn the tiles' size; nothing when empty.
    std::optional<TileKey> firstTile() const;
    // SQLite's check of the whole file's structure (PRAGMA quick_check): empty when the file
    // is sound; else "database disk image is malformed" and the first problem found.
    QString integrityProblem() const;

    // Every stored tile by zoom, XYZ row and column. The visitor must not call back
    // into this file. Returns SQLite's message when the tiles could not all be read (a
    // damaged file), else empty.
    QString forEachTile(const std::function<void(const StoredTile&)>& visit) const;
    // Every stored tile with its bytes, in the order the file stores them: one pass over
    // the file, as fast as SQLite reads it, for checking every tile. The bytes are valid
    // only during the call. The file cannot be written while this runs. The visitor must
    // not call back into this file. Returns SQLite's message when the tiles could not all
    // be read, else empty.
    QString forEachTileBytes(
        const std::function<void(const TileKey& key, const QByteArray& bytes)>& visit) const;

    // The metadata's bounds entry "west,south,east,north" as a box (left west, top south,
    // right east, bottom north; the east past 180 degrees when the west is east of it);
    // nothing when it is not four numbers of a box on the globe.
    static std::optional<QRectF> boundsOf(const QString& text);
    static int tmsRowOf(const TileKey& key) { return (1 << key.z) - 1 - key.y; }

private:
    explicit MbtilesFile(const QString& path);
    bool connect(QString* error);
    bool checkTables(QString* error);
    bool readMetadata(QString* error);
    bool readZooms(QString* error);
    bool prepareLookups(QString* error);
    QString lastError() const;
    Lookup lookUp(sqlite3_stmt* statement, const TileKey& key,
                  std::chrono::milliseconds wait) const;
    Lookup lookUpOnce(sqlite3_stmt* statement, const TileKey& key,
                      std::chrono::milliseconds heldFor) const;

    QString m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_tileStatement = nullptr;
    sqlite3_stmt* m_presenceStatement = nullptr;
    mutable std::mutex m_mutex;
    std::unique_ptr<SqliteReadBurst> m_burst;
    mutable std::chrono::milliseconds m_busyTimeout{0};
    QHash<QString, QString> m_metadata;
    int m_minZoom = 0;
    int m_maxZoom = -1;
    std::optional<QRectF> m_bounds;
    mutable std::optional<qsizetype> m_tileCount;
};
