#pragma once

#include <functional>
#include <QList>
#include <QString>

// Which tiles a download covers: for each zoom level the columns and rows of the Web
// Mercator tiles that intersect a box, plus the zoom-0 world tile. A box whose east
// lies west of its west crosses longitude 180: its columns run from the western column
// to the last one and on from column 0 to the eastern one. Also the tile-cache folder's
// file names.
class TileDownloadPlan
{
public:
    struct Level
    {
        int zoom = 0;
        QList<std::pair<int, int>> columnRuns; // first and last column of each run
        int firstRow = 0;
        int lastRow = 0;

        qint64 tileCount() const;
    };

    TileDownloadPlan(double north, double south, double east, double west, int minZoom,
                     int maxZoom);

    const QList<Level>& levels() const { return m_levels; }
    // The box tiles and the world tile.
    qint64 total() const;
    // Every box tile, level by level, column by column (west to east), row by row (north
    // to south).
    void forEachTile(const std::function<void(int zoom, int column, int row)>& visit) const;

    static int columnOf(double longitude, int zoom);
    static int rowOf(double latitude, int zoom);
    static QString fileName(int zoom, int column, int row);
    // The folder of a target given as a path or a file URL ("file:///C:/tiles" is
    // "C:/tiles", "file:///home/tiles" is "/home/tiles").
    static QString folderOf(const QString& target);

private:
    QList<Level> m_levels;
};
