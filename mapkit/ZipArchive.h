#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>

struct zip;

// A zip archive opened for reading, entry by entry, without unpacking it. Entry names
// are taken as the archive stores them (UTF-8, or the legacy code page converted);
// callers find entries by their place in the archive. Reads may come from several
// threads: they take turns on the one open archive.
class ZipArchive
{
public:
    struct Entry
    {
        QString name;
        qint64 size = 0;
        bool stored = false; // not compressed: parts of it are read without the rest
    };

    // The archive, or nothing with a one-line reason in error.
    static std::unique_ptr<ZipArchive> open(const QString& path, QString* error);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    int entryCount() const { return int(m_entries.size()); }
    const Entry& entry(int index) const { return m_entries.at(index); }
    // length bytes from offset of an entry; nothing when the entry is shorter or
    // cannot be read (a damaged or truncated archive).
    std::optional<QByteArray> read(int index, qint64 offset, qint64 length) const;
    std::optional<QByteArray> readAll(int index) const;
    // Several parts of one entry (offset, length each) with one opening of it; parts of
    // a compressed entry must come in ascending order. Nothing when any part is missing.
    std::optional<QList<QByteArray>> readParts(int index,
                                               const QList<std::pair<qint64, qint64>>& parts) const;

private:
    explicit ZipArchive(zip* archive);

    zip* m_archive = nullptr;
    QList<Entry> m_entries;
    mutable std::mutex m_mutex;
};
