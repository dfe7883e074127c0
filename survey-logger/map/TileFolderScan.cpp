/*
 * Derives a tile folder's zoom range and geographic extent from file names only. of() lists the
 * folder's direct entries, parse() reads zoom, column and row from the end of each name, and add()
 * widens the running bounds. Names that look like tiles but have impossible numbers are logged and
 * skipped. Conversion from tile rows to latitude uses the Web Mercator row formula, so the extent
 * is in degrees.
 */
#include "TileFolderScan.h"

#include <cmath>
#include <QDebug>
#include <QDirIterator>
#include <QFileInfo>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The run of digits that ends just before end: its start, or end when there is none.
qsizetype digitsBefore(QStringView text, qsizetype end)
{
    qsizetype start = end;
    while (start > 0 && isDigit(text.at(start - 1))) {
        --start;
    }
    return start;
}

// toInt fails on a run too long for an int, and parse turns that failure into OutOfRange.
bool number(QStringView digits, int* value)
{
    bool ok = false;
    *value = digits.toInt(&ok);
    return ok;
}

double latitudeOfRow(double row, double tiles)
{
    // Row 0 gives about 85.05 degrees for any zoom, and row tiles/2 gives 0. Passing row + 1
    // yields a tile's southern edge.
    return std::atan(std::sinh(M_PI - 2 * M_PI * row / tiles)) * 57.29577951308232;
}

} // namespace

TileFolderScan::Name TileFolderScan::parse(QStringView name, TileName* tile)
{
    // "<z>-<x>-<y>" then any one character then "png", at the very end.
    if (name.size() < 9 || !name.endsWith(QLatin1String("png"))) {
        return Name::NotATile;
    }
    // yEnd skips the one character plus "png". In "osm_100-l-3-12-823-2296.png", the runs found
    // backwards are 2296, 823 and 12, so the result is z 12, x 823, y 2296. The shortest accepted
    // shape, "0-0-0.png", is 9 characters long.
    const qsizetype yEnd = name.size() - 4;
    const qsizetype yStart = digitsBefore(name, yEnd);
    // yStart < 4 and xStart < 2 make sure there is room for "z-x-" and "z-" before a run, so at()
    // never reads before index 0.
    if (yStart == yEnd || yStart < 4 || name.at(yStart - 1) != QLatin1Char('-')) {
        return Name::NotATile;
    }
    const qsizetype xEnd = yStart - 1;
    const qsizetype xStart = digitsBefore(name, xEnd);
    if (xStart == xEnd || xStart < 2 || name.at(xStart - 1) != QLatin1Char('-')) {
        return Name::NotATile;
    }
    const qsizetype zEnd = xStart - 1;
    const qsizetype zStart = digitsBefore(name, zEnd);
    if (zStart == zEnd) {
        return Name::NotATile;
    }
    const bool fits = number(name.sliced(zStart, zEnd - zStart), &tile->z) &&
                      number(name.sliced(xStart, xEnd - xStart), &tile->x) &&
                      number(name.sliced(yStart, yEnd - yStart), &tile->y);
    if (!fits || tile->z > deepestZoom) {
        return Name::OutOfRange;
    }
    // Zoom z has 2^z columns and rows; a tile beyond them would put the extent off the globe.
    const qint64 tilesAcross = qint64(1) << tile->z;
    // For example, at z 12 there are 4096 columns and rows, so x 823 and y 2296 are both accepted.
    return tile->x < tilesAcross && tile->y < tilesAcross ? Name::Tile : Name::OutOfRange;
}

void TileFolderScan::add(const TileName& tile)
{
    if (maxZoom == noZoom || tile.z > maxZoom) {
        maxZoom = tile.z;
    }
    // Zoom 0 may raise maxZoom but never sets minZoom. A folder with only a zoom 0 tile therefore
    // keeps minZoom at noZoom.
    if ((minZoom == noZoom || tile.z < minZoom) && tile.z != 0) {
        minZoom = tile.z;
    }
    if (tile.z == 0) {
        return; // the world tile is no extent
    }
    // At z 1, tile x 1, y 0 spans longitudes 0 to 180 and latitudes 0 to about 85.05.
    const double tiles = std::ldexp(1.0, tile.z);
    minLon = std::min(minLon, tile.x / tiles * 360 - 180);
    maxLon = std::max(maxLon, (tile.x + 1) / tiles * 360 - 180);
    minLat = std::min(minLat, latitudeOfRow(tile.y + 1, tiles));
    maxLat = std::max(maxLat, latitudeOfRow(tile.y, tiles));
}

TileFolderScan TileFolderScan::of(const QString& folder)
{
    TileFolderScan scan;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return scan;
    }
    // Without a recursion flag only the folder's own entries are listed. Directories are included,
    // so a subfolder with a tile-shaped name also counts.
    QDirIterator entries(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System |
                                     QDir::Hidden);
    TileName tile;
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        switch (parse(name, &tile)) {
        case Name::Tile:
            scan.add(tile);
            break;
        case Name::OutOfRange:
            qDebug().noquote() << QStringLiteral("Tile name out of range, skipped: ") + name;
            break;
        case Name::NotATile:
            break;
        }
    }
    return scan;
}
