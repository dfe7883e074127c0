/*
 * Chooses the writer for a download from the target's name, and makes a name into an MBTiles file
 * name.
 */
#include "TileTarget.h"

#include "TileDownloadPlan.h"
#include "TileFolderWriter.h"
#include "TileMbtilesWriter.h"

std::unique_ptr<TileTarget> TileTarget::open(const QString& target, const Description& description)
{
    // The target is resolved by folderOf before the suffix test, so the choice and the writer both
    // use the same path.
    const QString path = TileDownloadPlan::folderOf(target);
    if (isMbtilesFile(path)) {
        return std::make_unique<TileMbtilesWriter>(path, description);
    }
    return std::make_unique<TileFolderWriter>(path);
}

bool TileTarget::isMbtilesFile(const QString& target)
{
    // The test ignores case, so a name ending in ".MBTiles" counts as a file.
    return target.endsWith(QLatin1String(".mbtiles"), Qt::CaseInsensitive);
}

QString TileTarget::mbtilesFileOf(const QString& target)
{
    const QString path = TileDownloadPlan::folderOf(target);
    // For example, "/data/sea" becomes "/data/sea.mbtiles".
    return isMbtilesFile(path) ? path : path + QStringLiteral(".mbtiles");
}
