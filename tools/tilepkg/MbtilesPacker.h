#pragma once

#include "TileKey.h"

#include <QList>
#include <QRectF>
#include <QString>

// Packs a tile-cache folder (tiles named "osm_100-l-3-<zoom>-<column>-<row>.png", as the
// map's folder source reads them) into one new MBTiles file: metadata name, format,
// bounds, minzoom, maxzoom and type, and every tile at its TMS row, in one transaction.
// An existing file is never overwritten; a file left half-written by a failure is
// removed.
class MbtilesPacker
{
public:
    struct Result
    {
        qsizetype tiles = 0;
        int minZoom = 0;
        int maxZoom = 0;
    };

    explicit MbtilesPacker(const QString& folder) : m_folder(folder) {}

    bool pack(const QString& out, Result* result, QString* error) const;

    // West, south, east, north in degrees of the tiles together (as a QRectF: left west,
    // top south, right east, bottom north).
    static QRectF boundsOf(const QList<TileKey>& tiles);

private:
    QList<TileKey> tilesInFolder() const;
    bool write(const QString& out, const QList<TileKey>& tiles, const Result& zooms,
               QString* error) const;

    QString m_folder;
};
