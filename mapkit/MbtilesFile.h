#pragma once

#include "TileKey.h"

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

// An MBTiles file (SQLite: a metadata table of names and values and a tiles table or
// view of zoom, column, TMS row and image bytes) opened read-only. Tiles are asked for
// and given with the map's XYZ rows (row 0 at the north); the file stores TMS rows
// (row 0 at the south). Raster files only: vector tiles are refused at open.
// Safe to use from several threads at once: one connection, its statements used one
// thread at a time. Each look-up holds SQLite's shared lock only while it reads, so that
// another program (PelagrinPrep) can add tiles to the file while it is open.
class MbtilesFile
{
public:
    static constexpr int deepestZoom = 29;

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
    // left west, top south, right east, bottom north).
    std::optional<QRectF> bounds() const { return m_bounds; }
    // Counted when first asked for.
    qsizetype tileCount() const;

    bool contains(const TileKey& key) const;
    // The tile's stored bytes; nothing when there is no such tile.
    std::optional<QByteArray> tile(const TileKey& key) const;
    // One stored tile (the first by zoom), to learn the tiles' size; nothing when empty.
    std::optional<TileKey> firstTile() const;
    // Every stored tile by zoom, XYZ row and column. The visitor must not call back
    // into this file.
    void forEachTile(const std::function<void(const StoredTile&)>& visit) const;
    // Every stored tile with its bytes, in the order the file stores them: one pass over
    // the file, as fast as SQLite reads it, for checking every tile. The bytes are valid
    // only during the call. The file cannot be written while this runs. The visitor must
    // not call back into this file.
    void forEachTileBytes(
        const std::function<void(const TileKey& key, const QByteArray& bytes)>& visit) const;

    // The metadata's bounds entry "west,south,east,north" as a box (left west, top south,
    // right east, bottom north); nothing when it is not four numbers of a box on the globe.
    static std::optional<QRectF> boundsOf(const QString& text);
    static int tmsRowOf(const TileKey& key) { return (1 << key.z) - 1 - key.y; }

private:
    explicit MbtilesFile(const QString& path) : m_path(path) {}
    bool connect(QString* error);
    bool checkTables(QString* error);
    bool readMetadata(QString* error);
    bool readZooms(QString* error);
    bool prepareLookups(QString* error);
    QString lastError() const;
    std::optional<QByteArray> lookUp(sqlite3_stmt* statement, const TileKey& key) const;

    QString m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_tileStatement = nullptr;
    sqlite3_stmt* m_presenceStatement = nullptr;
    mutable std::mutex m_mutex;
    QHash<QString, QString> m_metadata;
    int m_minZoom = 0;
    int m_maxZoom = -1;
    std::optional<QRectF> m_bounds;
    mutable std::optional<qsizetype> m_tileCount;
};
