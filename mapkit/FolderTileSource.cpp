/*
 * Lists a tile folder once into a set of tile ids. keyOf and fileName turn names into keys and
 * back; contains and sourceFor answer from that set alone, and only read opens a file.
 */
#include "FolderTileSource.h"

#include <QDir>
#include <QDirIterator>
#include <QImageReader>

namespace {

const QLatin1String prefix("osm_100-l-3-");
const QLatin1String suffix(".png");
constexpr double tilePixels = 256;

} // namespace

FolderTileSource::FolderTileSource(const QString& folder) : m_folder(folder)
{
    // Not recursive. The wildcard only narrows the listing; keyOf still refuses names whose
    // numbers are missing or out of range.
    QDirIterator entries(folder, {prefix + QLatin1String("*") + suffix}, QDir::Files);
    while (entries.hasNext()) {
        entries.next();
        if (const std::optional<TileKey> key = keyOf(entries.fileName())) {
            m_tiles.insert(key->id());
        }
    }
}

QString FolderTileSource::fileName(const TileKey& key)
{
    return prefix + QStringLiteral("%1-%2-%3").arg(key.z).arg(key.x).arg(key.y) + suffix;
}

std::optional<TileKey> FolderTileSource::keyOf(const QString& fileName)
{
    if (!fileName.startsWith(prefix) || !fileName.endsWith(suffix)) {
        return std::nullopt;
    }
    const QStringView numbers = QStringView(fileName).sliced(
        prefix.size(), fileName.size() - prefix.size() - suffix.size());
    const QList<QStringView> parts = numbers.split(QLatin1Char('-'));
    // Exactly three numbers. A minus sign inside a number adds an extra, empty part, so negative
    // numbers and names like "2--1-3" fail here.
    if (parts.size() != 3) {
        return std::nullopt;
    }
    bool ok[3] = {};
    TileKey key{parts.at(0).toInt(&ok[0]), parts.at(1).toInt(&ok[1]), parts.at(2).toInt(&ok[2])};
    // The zoom is checked before the shifts, so 1 << z runs only for 0 to 29 and stays within int.
    // For example, zoom 3 allows columns and rows 0 to 7.
    const bool inRange = ok[0] && ok[1] && ok[2] && key.z >= 0 && key.z <= deepestZoom &&
                         key.x >= 0 && key.y >= 0 && key.x < (1 << key.z) && key.y < (1 << key.z);
    return inRange ? std::optional<TileKey>(key) : std::nullopt;
}

QString FolderTileSource::pathOf(const TileKey& key) const
{
    return QDir(m_folder).filePath(fileName(key));
}

QImage FolderTileSource::read(const TileKey& key) const
{
    QImageReader reader(pathOf(key));
    // A file that is missing, undecodable or over the limit gives a null image.
    reader.setAllocationLimit(imageMegabytesAllowed);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<TileSource::Sourcing> FolderTileSource::sourceFor(const TileKey& wanted) const
{
    // The lookup sees only the listed set, never the disk.
    return nearestCovering(wanted, tilePixels,
                           [this](const TileKey& key) { return contains(key); });
}
