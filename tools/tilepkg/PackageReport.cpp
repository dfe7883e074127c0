/*
 * Prints a TilePackage's configuration kind, spatial reference, tile format, extent, per-level
 * counts and damaged tiles, or one tab-separated line per stored tile. writeInfo writes the header
 * lines itself, then calls writeLevels, the total tile count and writeDamaged, in that order.
 * Levels are looked up in the package's TilePackageScheme to get their web zoom and scale, and
 * damage is judged by TileImageBytes from the bytes of each stored tile.
 */
#include "PackageReport.h"

#include "TileImageBytes.h"

namespace {

// At most this many damaged tiles are named; the rest are only counted.
constexpr int damagedListed = 20;

// Collapses runs of consecutive numbers: [0, 1, 2, 5, 7, 8] gives "0-2, 5, 7-8". A run is found
// only between neighbours in the given order, so an unsorted list yields more, shorter ranges.
QString levelRanges(const QList<int>& levels)
{
    QStringList ranges;
    for (qsizetype i = 0; i < levels.size();) {
        qsizetype j = i;
        while (j + 1 < levels.size() && levels.at(j + 1) == levels.at(j) + 1) {
            ++j;
        }
        ranges << (i == j ? QString::number(levels.at(i))
                          : QStringLiteral("%1-%2").arg(levels.at(i)).arg(levels.at(j)));
        // Continues after the run just written; a single number gives i == j and is printed alone.
        i = j + 1;
    }
    return ranges.join(", ");
}

} // namespace

int PackageReport::webZoomOfLevel(int level) const
{
    const TilePackageScheme::Level* lod = m_package.scheme().levelOf(level);
    // -1 marks a level that the tiling scheme does not define, the same value writeLevels prints
    // for such levels.
    return lod ? m_package.scheme().webZoomOf(*lod) : -1;
}

void PackageReport::writeInfo(QTextStream& out) const
{
    const TilePackageScheme& scheme = m_package.scheme();
    out << "file: " << m_package.path() << "\n";
    // Only the kind "tpkx" is reported as reading root.json; every other kind is reported with
    // conf.xml.
    out << "format: " << m_package.configurationKind() << " ("
        << (m_package.configurationKind() == "tpkx" ? "root.json" : "conf.xml") << "), "
        << m_package.storageName() << " bundles of " << scheme.packetSize << " x "
        << scheme.packetSize << " tiles\n";
    out << "spatial reference: " << scheme.wkid
        << (scheme.isWebMercator() ? " (Web Mercator)"
                                   : " (not Web Mercator: not shown by Pelagrin)")
        << "\n";
    out << "tile format: " << (scheme.tileFormat.isEmpty() ? "unknown" : scheme.tileFormat) << ", "
        << scheme.tileSize << " px\n";
    if (const std::optional<QRectF> extent = scheme.extentInDegrees()) {
        // extentInDegrees holds south in top() and north in bottom(), matching the order printed.
        out << QStringLiteral("extent: west %1, south %2, east %3, north %4 (degrees)\n")
                   .arg(extent->left(), 0, 'f', 4)
                   .arg(extent->top(), 0, 'f', 4)
                   .arg(extent->right(), 0, 'f', 4)
                   .arg(extent->bottom(), 0, 'f', 4);
    } else {
        out << "extent: unknown\n";
    }
    writeLevels(out);
    out << "tiles: " << m_package.tileCount() << "\n";
    writeDamaged(out);
}

void PackageReport::writeLevels(QTextStream& out) const
{
    const QList<int> stored = m_package.storedLevels();
    out << "levels (level, web zoom, scale, tiles):\n";
    QList<int> empty;
    // Scheme levels come first, in scheme order; a level with no stored tiles is set aside for the
    // summary line.
    for (const TilePackageScheme::Level& level : m_package.scheme().levels) {
        if (!stored.contains(level.level)) {
            empty << level.level;
            continue;
        }
        out << "  " << level.level << "\t" << m_package.scheme().webZoomOf(level) << "\t"
            << QString::number(level.scale, 'f', 2) << "\t" << m_package.tileCount(level.level)
            << "\n";
    }
    // Stored levels missing from the scheme follow, with -1 as web zoom and a note in the scale
    // column.
    for (const int level : stored) {
        if (m_package.scheme().levelOf(level) == nullptr) {
            out << "  " << level << "\t-1\tnot in the tiling scheme\t" << m_package.tileCount(level)
                << "\n";
        }
    }
    if (!empty.isEmpty()) {
        out << "levels without tiles: " << levelRanges(empty) << "\n";
    }
}

void PackageReport::writeDamaged(QTextStream& out) const
{
    QStringList damaged;
    qsizetype repairable = 0;
    m_package.forEachTile([&](const TilePackage::StoredTile& tile) {
        // A tile that cannot be read comes back as empty bytes and is classified like any other
        // bytes.
        const QByteArray bytes = m_package.tile(tile.level, tile.row, tile.column).value_or("");
        if (TileImageBytes::kindOf(bytes) != TileImageBytes::Kind::Damaged) {
            return;
        }
        // A damaged tile counts as repairable when repairedPng yields bytes; the message tells how
        // the tile is then shown.
        const bool repaired = TileImageBytes::repairedPng(bytes).has_value();
        repairable += repaired ? 1 : 0;
        damaged << QStringLiteral("level %1 row %2 column %3: %4")
                       .arg(tile.level)
                       .arg(tile.row)
                       .arg(tile.column)
                       .arg(repaired ? "damaged PNG, repaired when shown"
                                     : "not a readable PNG or JPEG, shown as missing");
    });
    const qsizetype broken = m_package.brokenIndexEntries();
    // The total also counts index entries that point outside their bundle; those are summarised on
    // one line, not listed.
    out << "damaged tiles: " << damaged.size() + broken << " (" << repairable << " repairable)\n";
    // With 23 damaged tiles, 20 are named and "... and 3 more" follows.
    for (qsizetype i = 0; i < damaged.size() && i < damagedListed; ++i) {
        out << "  " << damaged.at(i) << "\n";
    }
    if (damaged.size() > damagedListed) {
        out << "  ... and " << damaged.size() - damagedListed << " more\n";
    }
    if (broken > 0) {
        out << "  " << broken << " index entries point outside their bundle\n";
    }
}

void PackageReport::writeList(QTextStream& out) const
{
    m_package.forEachTile([&](const TilePackage::StoredTile& tile) {
        // The fifth column is the web zoom, or -1 for a level outside the tiling scheme.
        out << tile.level << "\t" << tile.row << "\t" << tile.column << "\t" << tile.size << "\t"
            << webZoomOfLevel(tile.level) << "\n";
    });
}
