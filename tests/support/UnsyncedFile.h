#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// What the disk holds of one file when the power fails: the file's size at its last sync
// and every change made to it since then, each with the bytes it replaced (those that the
// last sync made durable) and the bytes it wrote. The changes themselves go through to the
// real file at once; putBack() undoes them, newest first, and so leaves the file as the
// last sync left it.
class UnsyncedFile
{
public:
    struct Change
    {
        qint64 offset = 0;
        QByteArray replaced; // the durable bytes from offset on that the change overwrote
        QByteArray written;  // a write's bytes; empty for a truncation
        bool truncation = false;
        bool afterCut = false; // made while the power was off: it never reaches the disk
        quint64 sequence = 0;  // the order of all changes to all files
    };

    explicit UnsyncedFile(qint64 syncedSize) : m_syncedSize(syncedSize) {}

    qint64 syncedSize() const { return m_syncedSize; }
    const std::vector<Change>& changes() const { return m_changes; }

    // The part of [offset, offset + length) that lies within the synced size: the bytes a
    // change there must keep a copy of.
    qint64 durableLength(qint64 offset, qint64 length) const;

    void recordChange(Change change) { m_changes.push_back(std::move(change)); }
    // Everything written so far is on the disk; the file is now size bytes long.
    void synced(qint64 size);

    // Writes the durable content back into the file at path and cuts it to the synced
    // size. False when the file cannot be opened or written.
    bool putBack(const QString& path) const;
    // Writes the first length bytes of a change's written bytes into the file at path
    // again (the disk got that far before the power failed).
    static bool reapply(const QString& path, const Change& change, qint64 length);

private:
    qint64 m_syncedSize;
    std::vector<Change> m_changes;
};
