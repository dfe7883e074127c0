/*
 * Turns a box and a zoom range into column runs and a row range for each level, clamped to the
 * world, and walks them in a fixed order. It also builds the cache's file names and folder paths.
 * total adds one for the world tile, which forEachTile does not visit, so the caller handles that
 * tile on its own.
 */
#include "TileDownloadPlan.h"

#include <cmath>
#include <QUrl>

namespace {

// Levels above this are dropped, which keeps 1 << zoom within int.
constexpr int deepestZoom = 30;

int clampToWorld(double value, int zoom)
{
    const double last = std::exp2(zoom) - 1;
    // Negative values and NaN go to index 0, and values past the world's end go to the last index;
    // at zoom 2 the value 4.0 gives min(4, 3) = 3.
    if (!(value >= 0)) { // also NaN
        return 0;
    }
    return int(std::min(std::floor(value), last));
}

} // namespace

qint64 TileDownloadPlan::Level::tileCount() const
{
    qint64 columns = 0;
    for (const auto& [first, last] : columnRuns) {
        columns += last - first + 1;
    }
    // This is the columns of all runs times the rows shared by every run; qint64 holds it because
    // a deep level has more tiles than int can count.
    return columns * (lastRow - firstRow + 1);
}

TileDownloadPlan::TileDownloadPlan(double north, double south, double east, double west,
                                   int minZoom, int maxZoom)
{
    // A minZoom below 0 starts at 0, maxZoom is capped at deepestZoom, and minZoom > maxZoom adds
    // no level.
    for (int zoom = std::max(0, minZoom); zoom <= std::min(maxZoom, deepestZoom); ++zoom) {
        Level level;
        level.zoom = zoom;
        const int westColumn = columnOf(west, zoom);
        const int eastColumn = columnOf(east, zoom);
        // At zoom 2, west 170 gives column 3 and east -170 gives column 0, so the runs are 3 to 3
        // and 0 to 0.
        if (east >= west) {
            level.columnRuns.append({westColumn, eastColumn});
        } else {
            // Across longitude 180: to the world's last column, then on from column 0.
            level.columnRuns.append({westColumn, (1 << zoom) - 1});
            level.columnRuns.append({0, eastColumn});
        }
        // North normally gives the smaller row because rows grow southward; min and max keep the
        // range ordered for any input.
        level.firstRow = std::min(rowOf(north, zoom), rowOf(south, zoom));
        level.lastRow = std::max(rowOf(north, zoom), rowOf(south, zoom));
        m_levels.append(level);
    }
}

qint64 TileDownloadPlan::total() const
{
    // The count starts at 1 for the world tile; with minZoom 0 the level-0 tile is also counted
    // within its level.
    qint64 total = 1;
    for (const Level& level : m_levels) {
        total += level.tileCount();
    }
    return total;
}

void TileDownloadPlan::forEachTile(
    const std::function<void(int zoom, int column, int row)>& visit) const
{
    for (const Level& level : m_levels) {
        for (const auto& [first, last] : level.columnRuns) {
            for (int column = first; column <= last; ++column) {
                for (int row = level.firstRow; row <= level.lastRow; ++row) {
                    visit(level.zoom, column, row);
                }
            }
        }
    }
}

int TileDownloadPlan::columnOf(double longitude, int zoom)
{
    // This uses the same mapping as the browser's lon2tile, truncated to an index; longitude 180
    // gives 2^zoom, which is clamped to the last column.
    return clampToWorld(std::exp2(zoom) * (longitude + 180) / 360, zoom);
}

int TileDownloadPlan::rowOf(double latitude, int zoom)
{
    const double radians = latitude * M_PI / 180;
    // y runs from 0 to 1 from north to south; latitude 0 gives 0.5, which is row 4 at zoom 3.
    const double y = (1 - std::log(std::tan(radians) + 1 / std::cos(radians)) / M_PI) / 2;
    return clampToWorld(std::exp2(zoom) * y, zoom);
}

QString TileDownloadPlan::fileName(int zoom, int column, int row)
{
    // The zoom, column and row follow the fixed prefix in that order, so 3, 4, 2 gives
    // "osm_100-l-3-3-4-2.png".
    return QStringLiteral("osm_100-l-3-%1-%2-%3.png").arg(zoom).arg(column).arg(row);
}

QString TileDownloadPlan::folderOf(const QString& target)
{
    // Anything not starting with "file:" is returned unchanged as a plain path.
    if (!target.startsWith("file:")) {
        return target;
    }
    QString path = QUrl(target).toLocalFile();
    // A Windows file URL names the drive path itself.
    if (path.size() > 2 && path.at(0) == '/' && path.at(2) == ':') {
        path.remove(0, 1);
    }
    return path;
}
