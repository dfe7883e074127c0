#pragma once

#include "TilePackageScheme.h"
#include "ZipArchive.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QHash>

// A tile package (".tpkx": root.json and compact cache V2 bundles; ".tpk": conf.xml,
// conf.cdi and compact cache V1 bundles with ".bundlx" indexes, or V2 bundles) read
// straight from its zip archive. Opening reads the archive's directory and the
// configuration only; a bundle's index is read when one of its tiles is first asked
// for. Tiles are given as stored, with the package's own level, row and column.
// Safe to read from several threads at once.
class TilePackage
{
public:
    struct StoredTile
    {
        int level = 0;
        int row = 0;
        int column = 0;
        qint64 size = 0;
    };

    static std::unique_ptr<TilePackage> open(const QString& path, QString* error);

    QString path() const { return m_path; }
    // "tpkx" (root.json) or "tpk" (conf.xml).
    QString configurationKind() const { return m_configurationKind; }
    // "compact cache V2", "compact cache V1", or both joined when the bundles differ.
    QString storageName() const;
    const TilePackageScheme& scheme() const { return m_scheme; }
    // The levels that have bundles, ascending.
    QList<int> storedLevels() const;

    bool contains(int level, int row, int column) const;
    // The tile's stored bytes; nothing when there is no such tile or it cannot be read.
    std::optional<QByteArray> tile(int level, int row, int column) const;
    // Every stored tile, by level, row and column.
    void forEachTile(const std::function<void(const StoredTile&)>& visit) const;
    qsizetype tileCount(int level) const;
    qsizetype tileCount() const;
    // Tiles whose index points outside their bundle (counted once read).
    qsizetype brokenIndexEntries() const;

private:
    struct Bundle
    {
        int level = 0;
        int firstRow = 0;
        int firstColumn = 0;
        int entry = -1;      // the bundle in the archive
        int indexEntry = -1; // its ".bundlx", for compact cache V1
    };
    struct Span
    {
        qint64 offset = 0;
        qint64 size = 0;
    };
    using BundleIndex = QList<Span>; // packetSize x packetSize, row-major

    TilePackage(const QString& path, std::unique_ptr<ZipArchive> archive);
    bool findParts(QString* error);
    quint64 bundleId(int level, int firstRow, int firstColumn) const;
    const Bundle* bundleOf(int level, int row, int column) const;
    std::shared_ptr<const BundleIndex> indexOf(const Bundle& bundle) const;
    BundleIndex readIndex(const Bundle& bundle) const;
    BundleIndex readV1Index(const Bundle& bundle, qsizetype* lost) const;
    BundleIndex readV2Index(const Bundle& bundle) const;
    std::optional<Span> spanOf(int level, int row, int column) const;
    QList<const Bundle*> sortedBundles() const;

    QString m_path;
    std::unique_ptr<ZipArchive> m_archive;
    QString m_configurationKind;
    TilePackageScheme m_scheme;
    QHash<quint64, Bundle> m_bundles;
    mutable std::mutex m_loadMutex;
    mutable std::mutex m_indexMutex;
    mutable QHash<quint64, std::shared_ptr<const BundleIndex>> m_indexes;
    mutable qsizetype m_brokenEntries = 0;
};
