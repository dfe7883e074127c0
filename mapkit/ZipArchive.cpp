/*
 * Reads a libzip archive: open checks the archive's consistency, and the constructor records each
 * entry's name, size and whether it is stored uncompressed. Every read goes through readParts,
 * which opens the entry once under the mutex. To reach each part, it seeks in stored entries and
 * reads forward, discarding bytes, in compressed ones. read is a one-part call into readParts, and
 * readAll reads one whole entry.
 */
#include "ZipArchive.h"

#include <QFile>
#include <zip.h>

namespace {

QString errorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Skips length bytes of an open entry by reading them (the way for compressed ones).
bool skip(zip_file_t* file, qint64 length)
{
    char buffer[65536];
    while (length > 0) {
        const zip_int64_t got = zip_fread(file, buffer, std::min<qint64>(length, sizeof buffer));
        // A count of zero or less is an end of data or an error; either way the offset cannot be
        // reached.
        if (got <= 0) {
            return false;
        }
        length -= got;
    }
    return true;
}

} // namespace

ZipArchive::ZipArchive(zip* archive) : m_archive(archive)
{
    // An entry whose stat fails still takes a place, with an empty name and size 0, so indexes
    // match the archive's own.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    m_entries.reserve(count);
    for (zip_int64_t i = 0; i < count; ++i) {
        Entry entry;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, i, 0, &stat) == 0) {
            entry.name = QString::fromUtf8(stat.name ? stat.name : "");
            // Without a known size the entry counts as empty, so only zero-length parts of it fit
            // inside.
            entry.size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
            entry.stored = (stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == ZIP_CM_STORE;
        }
        m_entries.append(entry);
    }
}

ZipArchive::~ZipArchive()
{
    // zip_discard closes the archive without writing anything back.
    zip_discard(m_archive);
}

std::unique_ptr<ZipArchive> ZipArchive::open(const QString& path, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency on opening, so a damaged file is
    // refused here rather than at a later read.
    zip* archive = zip_open(name.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive == nullptr) {
        if (error) {
            *error = code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS
                         ? QStringLiteral("not a zip archive, or a damaged or truncated one (%1)")
                               .arg(errorText(code))
                         : errorText(code);
        }
        return nullptr;
    }
    return std::unique_ptr<ZipArchive>(new ZipArchive(archive));
}

std::optional<QByteArray> ZipArchive::read(int index, qint64 offset, qint64 length) const
{
    const std::optional<QList<QByteArray>> parts = readParts(index, {{offset, length}});
    return parts ? std::optional<QByteArray>(parts->first()) : std::nullopt;
}

std::optional<QList<QByteArray>>
ZipArchive::readParts(int index, const QList<std::pair<qint64, qint64>>& parts) const
{
    if (index < 0 || index >= entryCount()) {
        return std::nullopt;
    }
    const Entry& entry = m_entries.at(index);
    // The lock covers the opening and every read, because the one zip handle is shared by every
    // reading thread.
    std::lock_guard lock(m_mutex);
    zip_file_t* file = zip_fopen_index(m_archive, index, 0);
    if (file == nullptr) {
        return std::nullopt;
    }
    QList<QByteArray> result;
    result.reserve(parts.size());
    // Tracks how far a compressed entry has been read, since it can only move forward.
    qint64 position = 0;
    for (const auto& [offset, length] : parts) {
        // Parts reaching past the recorded size are refused before any read: with size 100, offset
        // 90 and length 20 fail.
        const bool inside = offset >= 0 && length >= 0 && offset + length <= entry.size;
        if (inside && length == 0) {
            // Nothing to read, and libzip's seek crashes inside an empty entry.
            result.append(QByteArray());
            continue;
        }
        const bool placed =
            inside && (entry.stored ? zip_fseek(file, offset, SEEK_SET) == 0
                                    : offset >= position && skip(file, offset - position));
        QByteArray bytes(placed ? length : 0, Qt::Uninitialized);
        qint64 done = 0;
        // zip_fread may return fewer bytes than asked for, so reads repeat until the part is full
        // or the data stops.
        while (placed && done < length) {
            const zip_int64_t got = zip_fread(file, bytes.data() + done, length - done);
            if (got <= 0) {
                break;
            }
            done += got;
        }
        // One short or unplaced part fails the whole call, closing the entry first, so no partial
        // list comes back.
        if (!placed || done != length) {
            zip_fclose(file);
            return std::nullopt;
        }
        position = offset + length;
        result.append(bytes);
    }
    zip_fclose(file);
    return result;
}

std::optional<QByteArray> ZipArchive::readAll(int index) const
{
    if (index < 0 || index >= entryCount()) {
        return std::nullopt;
    }
    return read(index, 0, m_entries.at(index).size);
}
