/*
 * Opens a tile package from its zip archive and answers tile lookups from the bundles found there.
 * open builds the package, and findParts scans the entry names once: it picks the configuration,
 * reads and checks the tiling scheme, and keeps the bundles whose folder and name give a level,
 * first row and first column on the scheme's grid. A lookup goes from level, row and column to the
 * bundle through bundleOf, to the bundle's index through indexOf, and to the tile's byte span
 * inside the bundle entry. indexOf reads each index once and shares it between threads.
 */
#include "TilePackage.h"

#include <algorithm>
#include <QRegularExpression>
#include <QtEndian>

namespace {

// Byte layouts of the two index formats, as described above readV1Index and readV2Index;
// v2OffsetMask keeps the low 40 bits of a V2 entry.
constexpr qint64 v1IndexHeader = 16;
constexpr qint64 v1OffsetBytes = 5;
constexpr qint64 v1LengthBytes = 4;
constexpr qint64 v2EntryBytes = 8;
constexpr qint64 v2IndexStart = 64;
constexpr quint64 v2OffsetMask = (quint64(1) << 40) - 1;

QString lastPart(const QString& name)
{
    return name.section(QLatin1Char('/'), -1);
}

QString folderOf(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : name.left(slash + 1);
}

// Row and column of a bundle named "R<row>C<column>" in hexadecimal (lower-case digits;
// with upper-case digits the separator is the middle letter of equally long halves).
bool parseBundleName(const QString& stem, int* row, int* column)
{
    if (!stem.startsWith(QLatin1Char('R'), Qt::CaseInsensitive)) {
        return false;
    }
    const QString digits = stem.mid(1);
    qsizetype separator = digits.indexOf(QLatin1Char('C'));
    // An odd number of digits whose middle one is a C splits there rather than at the first C: for
    // stem R0CC0C the digits are 0CC0C, the first C is at 1 but the middle one at 2, so row 0C and
    // column 0C both give 12.
    if (digits.size() % 2 == 1 && digits.at(digits.size() / 2).toUpper() == QLatin1Char('C')) {
        separator = digits.size() / 2;
    }
    // A separator at 0 (no row digits) or not found (-1) refuses the name.
    if (separator <= 0) {
        return false;
    }
    bool rowOk = false;
    bool columnOk = false;
    *row = digits.left(separator).toInt(&rowOk, 16);
    *column = digits.mid(separator + 1).toInt(&columnOk, 16);
    // toInt with base 16 clears its flag for an empty or non-hexadecimal part: R1CG splits at the
    // middle C and fails on column G.
    return rowOk && columnOk && *row >= 0 && *column >= 0;
}

// A level folder "L<number>" (any letter case), or -1.
int levelOfFolder(const QString& entryName)
{
    // Only the bundle's own folder counts: Layers/_alllayers/L05/R0000C0000.bundle captures 05,
    // level 5, while a bundle one folder below its L folder does not match.
    static const QRegularExpression pattern(QStringLiteral("(?:^|/)[Ll](\\d{1,2})/[^/]+$"));
    const QRegularExpressionMatch match = pattern.match(entryName);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

TilePackage::TilePackage(const QString& path, std::unique_ptr<ZipArchive> archive)
    : m_path(path), m_archive(std::move(archive))
{
}

std::unique_ptr<TilePackage> TilePackage::open(const QString& path, QString* error)
{
    // One reason string carries the failure of either the archive or findParts; a package that
    // fails findParts is freed on return.
    QString reason;
    std::unique_ptr<ZipArchive> archive = ZipArchive::open(path, &reason);
    if (archive) {
        std::unique_ptr<TilePackage> package(new TilePackage(path, std::move(archive)));
        if (package->findParts(&reason)) {
            return package;
        }
    }
    if (error) {
        *error = reason;
    }
    return nullptr;
}

bool TilePackage::findParts(QString* error)
{
    int rootJson = -1;
    int confXml = -1;
    QHash<QString, int> cdiByFolder;
    QHash<QString, int> indexByStem; // ".bundlx" files by their path without extension
    QList<std::pair<QString, Bundle>> bundles;
    for (int i = 0; i < m_archive->entryCount(); ++i) {
        const QString name = m_archive->entry(i).name;
        const QString file = lastPart(name);
        // When a file name occurs in several folders, the entry with the shortest full path wins.
        auto shorter = [&](int current) {
            return current < 0 || name.size() < m_archive->entry(current).name.size();
        };
        if (file.compare("root.json", Qt::CaseInsensitive) == 0 && shorter(rootJson)) {
            rootJson = i;
        } else if (file.compare("conf.xml", Qt::CaseInsensitive) == 0 && shorter(confXml)) {
            confXml = i;
        } else if (file.compare("conf.cdi", Qt::CaseInsensitive) == 0) {
            cdiByFolder.insert(folderOf(name), i);
        } else if (file.endsWith(".bundlx", Qt::CaseInsensitive)) {
            // Both extensions have seven characters, so chopping them gives the same stem for a
            // bundle and its .bundlx, which pairs them further down.
            indexByStem.insert(name.chopped(7), i);
        } else if (file.endsWith(".bundle", Qt::CaseInsensitive)) {
            Bundle bundle;
            bundle.entry = i;
            bundle.level = levelOfFolder(name);
            // Bundles outside an L folder or with unparsable names are left out without error.
            if (bundle.level >= 0 &&
                parseBundleName(file.chopped(7), &bundle.firstRow, &bundle.firstColumn)) {
                bundles.append({name.chopped(7), bundle});
            }
        }
    }
    QString reason;
    std::optional<TilePackageScheme> scheme;
    if (rootJson >= 0) {
        m_configurationKind = "tpkx";
        scheme =
            TilePackageScheme::fromRootJson(m_archive->readAll(rootJson).value_or(""), &reason);
    } else if (confXml >= 0) {
        m_configurationKind = "tpk";
        scheme = TilePackageScheme::fromConfXml(m_archive->readAll(confXml).value_or(""), &reason);
        const QString folder = folderOf(m_archive->entry(confXml).name);
        // The conf.cdi in conf.xml's own folder is preferred, else whichever one the hash yields
        // first; none, or an unreadable one, leaves fullExtent empty.
        const int cdi =
            cdiByFolder.value(folder, cdiByFolder.isEmpty() ? -1 : cdiByFolder.begin().value());
        if (scheme && cdi >= 0) {
            scheme->fullExtent =
                TilePackageScheme::extentFromConfCdi(m_archive->readAll(cdi).value_or(""))
                    .value_or(QRectF());
        }
    } else {
        reason = QStringLiteral("neither root.json nor conf.xml found: not a tile package");
    }
    if (scheme) {
        // Checked before any bundle is read: with a bundle size of 20,000 tiles, the first
        // tile's index alone would take gigabytes.
        reason = scheme->outOfBoundsReason();
        if (!reason.isEmpty()) {
            scheme.reset();
        }
    }
    if (scheme) {
        // A bundle's first row and column are multiples of the bundle size; the tiles of a
        // bundle named off that grid could be listed but never looked up. A bundle of a level
        // deeper than a scheme may have is left out too.
        const int n = scheme->packetSize;
        // With a packet size of 128, R0080C0100 (row 128, column 256) stays and R0040C0000 (row
        // 64) is removed.
        bundles.removeIf([n](const std::pair<QString, Bundle>& named) {
            return named.second.firstRow % n != 0 || named.second.firstColumn % n != 0 ||
                   named.second.level > TilePackageScheme::deepestLevel;
        });
    }
    if (scheme && bundles.isEmpty()) {
        reason = QStringLiteral("the package holds no tile bundles");
        scheme.reset();
    }
    if (!scheme) {
        *error = reason;
        return false;
    }
    m_scheme = *scheme;
    // A bundle with a .bundlx of the same stem is read as compact cache V1, any other as V2;
    // storageName uses the same test.
    for (auto& [stem, bundle] : bundles) {
        bundle.indexEntry = indexByStem.value(stem, -1);
        m_bundles.insert(bundleId(bundle.level, bundle.firstRow, bundle.firstColumn), bundle);
    }
    return true;
}

QString TilePackage::storageName() const
{
    bool v1 = false;
    bool v2 = false;
    for (const Bundle& bundle : m_bundles) {
        (bundle.indexEntry >= 0 ? v1 : v2) = true;
    }
    return v1 && v2 ? QStringLiteral("compact cache V1 and V2")
           : v1     ? QStringLiteral("compact cache V1")
                    : QStringLiteral("compact cache V2");
}

QList<int> TilePackage::storedLevels() const
{
    QList<int> levels;
    for (const Bundle& bundle : m_bundles) {
        if (!levels.contains(bundle.level)) {
            levels.append(bundle.level);
        }
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

quint64 TilePackage::bundleId(int level, int firstRow, int firstColumn) const
{
    // Level from bit 58 up, first row in bits 29 to 57, first column in the low 29 bits, the
    // layout of TileKey::id.
    return (quint64(level) << 58) | (quint64(uint(firstRow)) << 29) | quint64(uint(firstColumn));
}

const TilePackage::Bundle* TilePackage::bundleOf(int level, int row, int column) const
{
    const int n = m_scheme.packetSize;
    // Refused before the modulo, where negative values would give negative remainders.
    if (row < 0 || column < 0 || level < 0) {
        return nullptr;
    }
    // Rounds down to the bundle's corner: with a packet size of 128, row 300 and column 90 find
    // the bundle at first row 256, first column 0.
    const auto found = m_bundles.constFind(bundleId(level, row - row % n, column - column % n));
    return found == m_bundles.constEnd() ? nullptr : &found.value();
}

std::shared_ptr<const TilePackage::BundleIndex> TilePackage::indexOf(const Bundle& bundle) const
{
    const quint64 id = bundleId(bundle.level, bundle.firstRow, bundle.firstColumn);
    {
        std::lock_guard lock(m_indexMutex);
        if (const auto found = m_indexes.constFind(id); found != m_indexes.constEnd()) {
            return found.value();
        }
    }
    // One reader at a time loads indexes, so each is read (and its faults counted) once.
    std::lock_guard loading(m_loadMutex);
    {
        // Checked again under the load lock: another thread may have loaded this index while this
        // one waited.
        std::lock_guard lock(m_indexMutex);
        if (const auto found = m_indexes.constFind(id); found != m_indexes.constEnd()) {
            return found.value();
        }
    }
    // Read outside the index lock, so lookups of loaded indexes go on meanwhile; readIndex takes
    // that lock itself to add its broken count.
    auto index = std::make_shared<const BundleIndex>(readIndex(bundle));
    std::lock_guard lock(m_indexMutex);
    return *m_indexes.insert(id, index);
}

TilePackage::BundleIndex TilePackage::readIndex(const Bundle& bundle) const
{
    qsizetype broken = 0;
    BundleIndex index = bundle.indexEntry >= 0 ? readV1Index(bundle, &broken) : readV2Index(bundle);
    const qint64 bundleSize = m_archive->entry(bundle.entry).size;
    for (Span& span : index) {
        // For a 1000-byte bundle, offset 900 with size 200 ends at 1100, so that span is emptied
        // and counted broken.
        if (span.size > 0 && (span.offset < 0 || span.offset + span.size > bundleSize)) {
            span = Span{};
            ++broken;
        }
    }
    std::lock_guard lock(m_indexMutex);
    m_brokenEntries += broken;
    return index;
}

// Compact cache V1: the ".bundlx" holds a 16-byte header and one 5-byte offset per tile,
// column by column (a 16-byte trailer may follow, or not); at each offset the bundle
// holds the tile's length (4 bytes) and then the tile. Absent tiles point at a length
// of 0 near the bundle's start; an offset whose length lies past the bundle's end is a
// tile lost from a bundle cut short, counted in lost.
TilePackage::BundleIndex TilePackage::readV1Index(const Bundle& bundle, qsizetype* lost) const
{
    const qsizetype n = m_scheme.packetSize;
    // Starts as n*n empty spans, so a failed read below returns an index with no tiles.
    BundleIndex index(n * n);
    const std::optional<QByteArray> offsets =
        m_archive->read(bundle.indexEntry, v1IndexHeader, v1OffsetBytes * n * n);
    if (!offsets) {
        return index;
    }
    QList<std::pair<qint64, qint64>> lengthFields;
    QList<qint64> tileOffsets(n * n);
    const qint64 bundleSize = m_archive->entry(bundle.entry).size;
    for (qsizetype column = 0; column < n; ++column) {
        for (qsizetype row = 0; row < n; ++row) {
            const uchar* at = reinterpret_cast<const uchar*>(offsets->constData()) +
                              v1OffsetBytes * (n * column + row);
            // Five little-endian bytes: the first four as a 32-bit value, the fifth as bits 32 to
            // 39.
            const qint64 offset = qint64(qFromLittleEndian<quint32>(at)) | (qint64(at[4]) << 32);
            // The .bundlx runs column by column while BundleIndex is row-major, so the entry for
            // (column, row) is stored at n*row+column.
            tileOffsets[n * row + column] = offset;
            if (offset + v1LengthBytes <= bundleSize) {
                lengthFields.append({offset, v1LengthBytes});
            } else {
                ++*lost;
            }
        }
    }
    // Absent tiles share one offset, so sorting and removing duplicates reads each length field
    // once, in ascending order.
    std::sort(lengthFields.begin(), lengthFields.end());
    lengthFields.erase(std::unique(lengthFields.begin(), lengthFields.end()), lengthFields.end());
    const std::optional<QList<QByteArray>> lengths =
        m_archive->readParts(bundle.entry, lengthFields);
    if (!lengths) {
        return index;
    }
    QHash<qint64, qint64> lengthAt;
    for (qsizetype i = 0; i < lengthFields.size(); ++i) {
        lengthAt.insert(lengthFields.at(i).first,
                        qFromLittleEndian<quint32>(lengths->at(i).constData()));
    }
    // A tile whose offset was out of range finds no length and stays empty, as does one of length
    // 0; the tile's bytes begin right after its length field.
    for (qsizetype i = 0; i < index.size(); ++i) {
        const auto length = lengthAt.constFind(tileOffsets.at(i));
        if (length != lengthAt.constEnd() && length.value() > 0) {
            index[i] = Span{tileOffsets.at(i) + v1LengthBytes, length.value()};
        }
    }
    return index;
}

// Compact cache V2: a 64-byte header, then one 8-byte entry per tile, row by row: the
// tile's offset in the low 40 bits, its size in the high 24 bits.
TilePackage::BundleIndex TilePackage::readV2Index(const Bundle& bundle) const
{
    const qsizetype n = m_scheme.packetSize;
    BundleIndex index(n * n);
    const std::optional<QByteArray> entries =
        m_archive->read(bundle.entry, v2IndexStart, v2EntryBytes * n * n);
    if (!entries) {
        return index;
    }
    for (qsizetype i = 0; i < index.size(); ++i) {
        const quint64 value = qFromLittleEndian<quint64>(entries->constData() + v2EntryBytes * i);
        // An entry whose high 24 bits hold 2000 and low 40 bits hold 5000 gives 2000 bytes at
        // offset 5000; an absent tile has size 0.
        index[i] = Span{qint64(value & v2OffsetMask), qint64(value >> 40)};
    }
    return index;
}

std::optional<TilePackage::Span> TilePackage::spanOf(int level, int row, int column) const
{
    const Bundle* bundle = bundleOf(level, row, column);
    if (bundle == nullptr) {
        return std::nullopt;
    }
    const qsizetype n = m_scheme.packetSize;
    // With n = 128, row 300 and column 90 take slot 128*44+90 = 5722.
    const Span span = indexOf(*bundle)->at(n * (row % n) + column % n);
    return span.size > 0 ? std::optional<Span>(span) : std::nullopt;
}

bool TilePackage::contains(int level, int row, int column) const
{
    return spanOf(level, row, column).has_value();
}

std::optional<QByteArray> TilePackage::tile(int level, int row, int column) const
{
    const std::optional<Span> span = spanOf(level, row, column);
    if (!span) {
        return std::nullopt;
    }
    // bundleOf is looked up again; spanOf has just found the same bundle.
    return m_archive->read(bundleOf(level, row, column)->entry, span->offset, span->size);
}

QList<const TilePackage::Bundle*> TilePackage::sortedBundles() const
{
    QList<const Bundle*> sorted;
    for (const Bundle& bundle : m_bundles) {
        sorted.append(&bundle);
    }
    std::sort(sorted.begin(), sorted.end(), [](const Bundle* a, const Bundle* b) {
        return std::tie(a->level, a->firstRow, a->firstColumn) <
               std::tie(b->level, b->firstRow, b->firstColumn);
    });
    return sorted;
}

void TilePackage::forEachTile(const std::function<void(const StoredTile&)>& visit) const
{
    const int n = m_scheme.packetSize;
    const QList<const Bundle*> bundles = sortedBundles();
    // Bundles side by side share rows: visit a level's tiles row by row across them.
    QMap<std::tuple<int, int, int>, StoredTile> ordered;
    for (const Bundle* bundle : bundles) {
        const std::shared_ptr<const BundleIndex> index = indexOf(*bundle);
        for (qsizetype i = 0; i < index->size(); ++i) {
            if (index->at(i).size > 0) {
                // Slot i of the row-major index is row i / n and column i % n within the bundle.
                const StoredTile tile{bundle->level, bundle->firstRow + int(i / n),
                                      bundle->firstColumn + int(i % n), index->at(i).size};
                ordered.insert({tile.level, tile.row, tile.column}, tile);
            }
        }
    }
    for (const StoredTile& tile : ordered) {
        visit(tile);
    }
}

qsizetype TilePackage::tileCount(int level) const
{
    qsizetype count = 0;
    for (const Bundle& bundle : m_bundles) {
        if (bundle.level == level) {
            // Loads the index of each bundle of the level not yet read.
            const std::shared_ptr<const BundleIndex> index = indexOf(bundle);
            count += std::count_if(index->begin(), index->end(),
                                   [](const Span& span) { return span.size > 0; });
        }
    }
    return count;
}

qsizetype TilePackage::tileCount() const
{
    qsizetype count = 0;
    for (const int level : storedLevels()) {
        count += tileCount(level);
    }
    return count;
}

qsizetype TilePackage::brokenIndexEntries() const
{
    // Loads every index first, so the count covers the whole package and not only the bundles read
    // so far.
    for (const Bundle& bundle : m_bundles) {
        indexOf(bundle);
    }
    std::lock_guard lock(m_indexMutex);
    return m_brokenEntries;
}
