/*
 * Registers an SQLite VFS named power-cut that wraps the unix VFS, to simulate losing power.
 * Tracked files (main database, journals, WAL) report each write, truncation and sync to the
 * single PowerCutVfs object first. That object counts these operations, records what each change
 * replaces and turns the power off at the count set by armCut. From then on, deletes are dropped
 * and changes are marked as after the cut. restorePower, once all files are closed, has each
 * record put its file back, then reapplies a random share of unsynced writes, possibly tearing the
 * last one.
 */
#include "PowerCutVfs.h"

#include <new>
#include <QRandomGenerator>
#include <sqlite3.h>

namespace {

// A file opened through the VFS: the real "unix" file follows it in the same allocation.
struct ShimFile
{
    // First member, so the sqlite3_file pointer SQLite hands in can be cast to ShimFile.
    sqlite3_file base;
    // Points just past this struct inside the same block, which szOsFile sizes for both.
    sqlite3_file* real;
    std::string path; // empty: not tracked (temporary files, the VFS's own)
};

sqlite3_file* realOf(sqlite3_file* file)
{
    return reinterpret_cast<ShimFile*>(file)->real;
}

bool isTracked(sqlite3_file* file)
{
    return !reinterpret_cast<ShimFile*>(file)->path.empty();
}

const std::string& pathOf(sqlite3_file* file)
{
    return reinterpret_cast<ShimFile*>(file)->path;
}

qint64 realSize(sqlite3_file* real)
{
    sqlite3_int64 size = 0;
    return real->pMethods->xFileSize(real, &size) == SQLITE_OK ? size : 0;
}

// The bytes of [offset, offset + length) as the real file holds them now (zeros past its end).
QByteArray readReal(sqlite3_file* real, qint64 offset, qint64 length)
{
    QByteArray bytes(length, '\0');
    if (length > 0) {
        real->pMethods->xRead(real, bytes.data(), static_cast<int>(length), offset);
    }
    return bytes;
}

int shimClose(sqlite3_file* file)
{
    ShimFile* shim = reinterpret_cast<ShimFile*>(file);
    // The real file is closed before the open count drops. The ShimFile is destroyed by hand
    // because placement new built it in SQLite's block.
    const int result = shim->real->pMethods->xClose(shim->real);
    if (isTracked(file)) {
        PowerCutVfs::install().fileClosed();
    }
    shim->~ShimFile();
    return result;
}

int shimRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(file)->pMethods->xRead(realOf(file), buffer, amount, offset);
}

int shimWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* real = realOf(file);
    if (isTracked(file)) {
        PowerCutVfs& vfs = PowerCutVfs::install();
        // kept is how many bytes from offset the file's record counts as durable. Only those are
        // read from the real file, before the write changes them, and saved with the new bytes.
        const qint64 kept = vfs.durableLength(pathOf(file), offset, amount);
        vfs.beforeWrite(pathOf(file), offset, readReal(real, offset, kept),
                        QByteArray(static_cast<const char*>(buffer), amount));
    }
    // Even with the power off the write reaches the real file; the recorded change is what
    // restorePower works from.
    return real->pMethods->xWrite(real, buffer, amount, offset);
}

int shimTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* real = realOf(file);
    if (isTracked(file)) {
        PowerCutVfs& vfs = PowerCutVfs::install();
        const qint64 end = realSize(real);
        // Only a shrink has bytes to save, so for a size at or past the end kept is zero. For
        // example, with end 8192 and size 4096, at most 4096 bytes from offset 4096 are saved.
        const qint64 kept = size < end ? vfs.durableLength(pathOf(file), size, end - size) : 0;
        vfs.beforeTruncate(pathOf(file), size, readReal(real, size, kept));
    }
    return real->pMethods->xTruncate(real, size);
}

int shimSync(sqlite3_file* file, int flags)
{
    if (!isTracked(file)) {
        return realOf(file)->pMethods->xSync(realOf(file), flags);
    }
    // Durable by the model's say; the real disk need not be waited for.
    PowerCutVfs::install().beforeSync(pathOf(file), realSize(realOf(file)));
    return SQLITE_OK;
}

int shimFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}

int shimLock(sqlite3_file* file, int level)
{
    return realOf(file)->pMethods->xLock(realOf(file), level);
}

int shimUnlock(sqlite3_file* file, int level)
{
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}

int shimCheckReservedLock(sqlite3_file* file, int* reserved)
{
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), reserved);
}

int shimFileControl(sqlite3_file* file, int op, void* argument)
{
    // Size hints and chunk sizes would let the real file grow past the counted writes.
    if (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE) {
        return SQLITE_NOTFOUND;
    }
    return realOf(file)->pMethods->xFileControl(realOf(file), op, argument);
}

int shimSectorSize(sqlite3_file* file)
{
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}

int shimDeviceCharacteristics(sqlite3_file* file)
{
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

int shimShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory)
{
    return realOf(file)->pMethods->xShmMap(realOf(file), region, size, extend, memory);
}

int shimShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, count, flags);
}

void shimShmBarrier(sqlite3_file* file)
{
    realOf(file)->pMethods->xShmBarrier(realOf(file));
}

int shimShmUnmap(sqlite3_file* file, int deleteFlag)
{
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}

// Version 2: shared memory, but no memory-mapped reads or writes that would pass the shim.
const sqlite3_io_methods shimMethods = {
    2,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    nullptr,
    nullptr,
};

// Only these kinds of file are tracked; temporary databases and journals pass straight through.
constexpr int durableFiles =
    SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL;

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    PowerCutVfs& vfs = PowerCutVfs::install();
    // Placement new builds the std::string properly in SQLite's raw block. pMethods stays null
    // until the real open succeeds, so SQLite does not close a file that failed to open.
    ShimFile* shim = new (file) ShimFile;
    shim->base.pMethods = nullptr;
    shim->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(ShimFile));
    const int result = vfs.real()->xOpen(vfs.real(), name, shim->real, flags, outFlags);
    // A real open that returns OK but sets no methods counts as a failure too.
    if (result != SQLITE_OK || shim->real->pMethods == nullptr) {
        shim->~ShimFile();
        file->pMethods = nullptr;
        return result != SQLITE_OK ? result : SQLITE_CANTOPEN;
    }
    shim->base.pMethods = &shimMethods;
    if (name != nullptr && (flags & durableFiles) != 0) {
        shim->path = name;
        vfs.fileOpened(shim->path, realSize(shim->real));
    }
    return SQLITE_OK;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDirectory)
{
    PowerCutVfs& vfs = PowerCutVfs::install();
    // While the power is off, a delete is reported as done but not carried out, and the file keeps
    // its record.
    if (!vfs.fileDeleted(name)) {
        return SQLITE_OK; // the power is off: the file stays
    }
    return vfs.real()->xDelete(vfs.real(), name, syncDirectory);
}

} // namespace

// Copies the unix VFS, so every method except open and delete stays the real one. The copy is
// static because SQLite keeps the registered pointer, and szOsFile makes room for ShimFile
// followed by the real file.
PowerCutVfs::PowerCutVfs() : m_real(sqlite3_vfs_find("unix"))
{
    static sqlite3_vfs shim = *m_real;
    shim.pNext = nullptr;
    shim.zName = "power-cut";
    shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + m_real->szOsFile;
    shim.xOpen = shimOpen;
    shim.xDelete = shimDelete;
    // The 1 makes it the default VFS, so connections that name no VFS go through it.
    sqlite3_vfs_register(&shim, 1);
}

PowerCutVfs& PowerCutVfs::install()
{
    // Built on first call, which registers the VFS; later calls return the same object.
    static PowerCutVfs vfs;
    return vfs;
}

void PowerCutVfs::armCut(quint64 operations)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Counts from now: with 10 operations done, armCut(3) cuts at the 13th. Zero is raised to 1,
    // because an m_cutAt of 0 means no cut is armed.
    m_cutAt = m_operations + qMax<quint64>(operations, 1);
}

void PowerCutVfs::cutNow()
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A second cut neither resets anything nor calls the handler again.
    if (m_powerOff) {
        return;
    }
    m_powerOff = true;
    m_cutAt = 0;
    if (m_cutHandler) {
        m_cutHandler();
    }
}

bool PowerCutVfs::powerIsOff() const
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_powerOff;
}

void PowerCutVfs::setCutHandler(std::function<void()> handler)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_cutHandler = std::move(handler);
}

quint64 PowerCutVfs::operations() const
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_operations;
}

int PowerCutVfs::openFiles() const
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_openFiles;
}

void PowerCutVfs::fileOpened(const std::string& path, qint64 size)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    ++m_openFiles;
    // A file met for the first time is durable as it is; one met again keeps its changes
    // (they stay in the page cache after a close).
    m_files.try_emplace(path, size);
}

void PowerCutVfs::fileClosed()
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    --m_openFiles;
}

void PowerCutVfs::count()
{
    // Called with the mutex held. The operation that reaches m_cutAt is itself marked after the
    // cut, because callers read m_powerOff after count().
    ++m_operations;
    if (m_cutAt != 0 && m_operations >= m_cutAt) {
        cutNow();
    }
}

void PowerCutVfs::recordChange(const std::string& path, UnsyncedFile::Change change)
{
    const auto file = m_files.find(path);
    if (file != m_files.end()) {
        file->second.recordChange(std::move(change));
    }
}

void PowerCutVfs::beforeWrite(const std::string& path, qint64 offset, QByteArray replaced,
                              QByteArray written)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // wasOff tells the write that brought the cut from later ones; that write becomes the
    // in-flight one, which may be torn.
    const bool wasOff = m_powerOff;
    count();
    UnsyncedFile::Change change;
    change.offset = offset;
    change.replaced = std::move(replaced);
    change.written = std::move(written);
    change.afterCut = m_powerOff;
    change.sequence = ++m_sequence;
    if (!wasOff && m_powerOff) {
        m_inFlight = change.sequence;
    }
    recordChange(path, std::move(change));
}

void PowerCutVfs::beforeTruncate(const std::string& path, qint64 size, QByteArray replaced)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    count();
    UnsyncedFile::Change change;
    change.offset = size;
    change.replaced = std::move(replaced);
    change.truncation = true;
    // Truncations are recorded but never torn or reapplied.
    change.afterCut = m_powerOff;
    change.sequence = ++m_sequence;
    recordChange(path, std::move(change));
}

void PowerCutVfs::beforeSync(const std::string& path, qint64 size)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    count();
    const auto file = m_files.find(path);
    if (!m_powerOff && file != m_files.end()) {
        file->second.synced(size);
    }
}

bool PowerCutVfs::fileDeleted(const std::string& path)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_powerOff) {
        return false;
    }
    m_files.erase(path);
    return true;
}

qint64 PowerCutVfs::durableLength(const std::string& path, qint64 offset, qint64 length)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto file = m_files.find(path);
    return file == m_files.end() ? 0 : file->second.durableLength(offset, length);
}

const UnsyncedFile::Change* PowerCutVfs::lastWriteBeforeCut(std::string* path) const
{
    const UnsyncedFile::Change* last = nullptr;
    for (const auto& [name, file] : m_files) {
        for (const UnsyncedFile::Change& change : file.changes()) {
            // Candidates are the writes before the cut plus the one that brought it. The highest
            // sequence wins, so the torn write is the last the disk could have been working on.
            const bool candidate =
                !change.truncation && (!change.afterCut || change.sequence == m_inFlight);
            if (candidate && (last == nullptr || change.sequence > last->sequence)) {
                last = &change;
                *path = name;
            }
        }
    }
    return last;
}

bool PowerCutVfs::restorePower(QRandomGenerator& random, Loss loss, bool tear, Outcome* outcome)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Refused while any file is open, because the real files are about to be rewritten.
    if (m_openFiles != 0) {
        return false;
    }
    cutNow(); // a power cut that its armed operation did not bring yet comes now
    *outcome = {};
    const bool written = writeDiskImage(random, loss, tear, outcome);
    // Records, cut and in-flight mark are all cleared, so the next run starts with power on and
    // nothing armed.
    m_files.clear();
    m_powerOff = false;
    m_cutAt = 0;
    m_inFlight = 0;
    return written;
}

bool PowerCutVfs::writeDiskImage(QRandomGenerator& random, Loss loss, bool tear, Outcome* outcome)
{
    std::string tornPath;
    const UnsyncedFile::Change* torn = tear ? lastWriteBeforeCut(&tornPath) : nullptr;
    // Every file is put back first, and only then are unsynced writes laid over it.
    for (const auto& [path, file] : m_files) {
        if (!file.putBack(QString::fromStdString(path))) {
            return false;
        }
    }
    for (const auto& [path, file] : m_files) {
        for (const UnsyncedFile::Change& change : file.changes()) {
            outcome->writesAfterCut += change.afterCut && !change.truncation ? 1 : 0;
            if (change.afterCut || change.truncation) {
                continue;
            }
            ++outcome->unsyncedWrites;
            if (&change == torn) {
                continue; // written in part below
            }
            // Under Loss::SomeUnsynced each unsynced write is kept in full with a chance of one
            // half. Under any other Loss value, none is kept here.
            if (loss == Loss::SomeUnsynced && random.bounded(2) == 1) {
                ++outcome->writesKept;
                if (!UnsyncedFile::reapply(QString::fromStdString(path), change,
                                           change.written.size())) {
                    return false;
                }
            }
        }
    }
    // A one-byte torn write cannot be split, so it is left out altogether.
    if (torn != nullptr && torn->written.size() > 1) {
        outcome->torn = true;
        // length is drawn from 1 to size - 1, so part of the write always lands and never all of
        // it. For example, a 4096-byte page gets between 1 and 4095 bytes.
        const qint64 length = random.bounded(1, static_cast<int>(torn->written.size()));
        return UnsyncedFile::reapply(QString::fromStdString(tornPath), *torn, length);
    }
    return true;
}
