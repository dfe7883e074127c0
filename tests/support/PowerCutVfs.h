#pragma once

#include "UnsyncedFile.h"

#include <functional>
#include <map>
#include <mutex>
#include <QString>
#include <string>

class QRandomGenerator;
struct sqlite3_vfs;

// An SQLite VFS over the real "unix" one that knows what a power cut would leave on the
// disk. It becomes the process's default VFS, so Qt's SQLite connections and the raw
// handles both go through it. Every write, truncation and sync of a database, its
// write-ahead log or a journal is counted; for each such file it keeps the changes made
// since the file's last sync (UnsyncedFile). A sync makes them durable at once, without
// waiting for the real disk: what is durable is this model's decision, not the disk's.
//
// armCut(n) makes the n-th counted operation from then on the moment the power fails:
// that operation and every later one still run, so the program goes on as before, but
// none of them reaches the disk (syncs change nothing, deletions are dropped). Once every
// connection is closed, restorePower() puts each file back as the disk would hold it and
// the power comes back on. The "-shm" files are shared memory, not durable: SQLite
// rebuilds the WAL index from the log when the first connection opens the database again.
// Creating and deleting a file count as durable at once while the power is on (SQLite
// deletes a write-ahead log only after a synced checkpoint, and an empty log is no log).
class PowerCutVfs
{
public:
    // What a power cut left on the disk.
    enum class Loss
    {
        AllUnsynced, // every write since the file's last sync is lost
        SomeUnsynced // each such write reached the disk or not, at random
    };
    struct Outcome
    {
        int unsyncedWrites = 0; // written before the cut, not synced
        int writesKept = 0;     // of those, written back as if the disk had got to them
        int writesAfterCut = 0; // made while the power was off
        bool torn = false;      // the last write before the power failed got only partly there
    };

    // The VFS, registered as the default one on first use.
    static PowerCutVfs& install();

    // The power fails at the n-th counted operation from now (n >= 1).
    void armCut(quint64 operations);
    // The power fails now, unless it already has.
    void cutNow();
    bool powerIsOff() const;
    // Called once at the moment the power fails, from inside the operation that met it.
    void setCutHandler(std::function<void()> handler);
    // Counted operations since install (writes, truncations and syncs).
    quint64 operations() const;
    int openFiles() const;

    // With every file closed: each file holds what the last sync made durable, and then,
    // by loss and tear, some of the unsynced writes and a part of the last one. The power
    // is on again and everything now on the disk counts as durable. Returns false, with
    // nothing changed, while a file is still open or when a file could not be written.
    bool restorePower(QRandomGenerator& random, Loss loss, bool tear, Outcome* outcome);

    // The VFS methods (called by SQLite through the file and VFS method tables).
    void fileOpened(const std::string& path, qint64 size);
    void fileClosed();
    // Before a write, truncation or sync of a tracked file; replaced is read from the
    // real file by the caller (the durable bytes the change overwrites).
    void beforeWrite(const std::string& path, qint64 offset, QByteArray replaced,
                     QByteArray written);
    void beforeTruncate(const std::string& path, qint64 size, QByteArray replaced);
    void beforeSync(const std::string& path, qint64 size);
    // Whether a deletion may go through (not while the power is off).
    bool fileDeleted(const std::string& path);
    qint64 durableLength(const std::string& path, qint64 offset, qint64 length);
    sqlite3_vfs* real() const { return m_real; }

private:
    PowerCutVfs();
    // Counts an operation and fails the power when it is the armed one.
    void count();
    void recordChange(const std::string& path, UnsyncedFile::Change change);
    // The write the disk was busy with when the power failed: the one the power failed in
    // or else the last one before; nullptr when there is none.
    const UnsyncedFile::Change* lastWriteBeforeCut(std::string* path) const;
    // Puts every file back and then writes some of the unsynced writes and a part of the
    // last one again, as loss and tear say.
    bool writeDiskImage(QRandomGenerator& random, Loss loss, bool tear, Outcome* outcome);

    sqlite3_vfs* m_real = nullptr;
    mutable std::recursive_mutex m_mutex;
    std::map<std::string, UnsyncedFile> m_files;
    std::function<void()> m_cutHandler;
    quint64 m_operations = 0;
    quint64 m_cutAt = 0; // 0: not armed
    quint64 m_sequence = 0;
    quint64 m_inFlight = 0; // the write the power failed in (its sequence), 0: none
    bool m_powerOff = false;
    int m_openFiles = 0;
};
