/*
 * Keeps the durable state of one file and rewrites a real file to match it. Syncing clears the
 * change list, putBack restores each replaced copy and the synced size, and reapply writes part of
 * one change again.
 */
#include "UnsyncedFile.h"

#include <algorithm>
#include <QFile>

qint64 UnsyncedFile::durableLength(qint64 offset, qint64 length) const
{
    // With synced size 100, offset 90 and length 20 give 10; an offset at or past 100 gives 0, and
    // a range wholly inside gives length.
    return std::clamp<qint64>(m_syncedSize - offset, 0, length);
}

void UnsyncedFile::synced(qint64 size)
{
    m_syncedSize = size;
    m_changes.clear();
}

bool UnsyncedFile::putBack(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    // Newest first: where changes overlap, the oldest one's copy is the durable content.
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change) {
        // A change that starts at or past the synced size replaced no durable bytes; the final
        // resize removes what it wrote.
        if (change->replaced.isEmpty()) {
            continue;
        }
        if (!file.seek(change->offset) || file.write(change->replaced) != change->replaced.size()) {
            return false;
        }
    }
    return file.resize(m_syncedSize);
}

bool UnsyncedFile::reapply(const QString& path, const Change& change, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(change.offset)) {
        return false;
    }
    // Only the first length bytes of the written data go back, which models a write the disk had
    // only partly finished.
    return file.write(change.written.constData(), length) == length;
}
