#pragma once

#include <QString>
#include <QStringView>

// What a tile-cache folder holds, from its file names alone (tiles are never opened):
// the lowest and highest zoom level and the geographic extent of its tiles. A name
// counts when it ends in three decimal numbers joined by hyphens (zoom, column, row),
// any one character and "png", as "osm_100-l-3-12-823-2296.png" does.
class TileFolderScan
{
public:
    static constexpr int noZoom = -999;

    struct TileName
    {
        int z = 0;
        int x = 0;
        int y = 0;
    };

    enum class Name
    {
        Tile,
        NotATile,
        OutOfRange // a tile name whose numbers no web tile has (zoom above 30, a column or row
                   // beyond the zoom's 2^z, or too long)
    };
    static constexpr int deepestZoom = 30;

    // The zoom, column and row a name (or path) ends with.
    static Name parse(QStringView name, TileName* tile);

    // Scans the entries directly inside folder; a folder that is not an existing
    // directory keeps the empty result.
    static TileFolderScan of(const QString& folder);

    // Takes one tile into the result.
    void add(const TileName& tile);

    // Zoom 0 counts for the highest level only: a folder of levels 0 to 16 reports 1 to 16.
    int minZoom = noZoom;
    int maxZoom = noZoom;
    // The empty extent (no tile beyond zoom 0) has its minimum above its maximum.
    double minLat = 90;
    double maxLat = -90;
    double minLon = 180;
    double maxLon = -180;
};
