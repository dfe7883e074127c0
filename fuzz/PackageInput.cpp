/*
 * Turns a fuzz input into a zip file: write() copies an input that already is an archive, and
 * otherwise splits its text into named entries with entriesOf() and builds a new archive from them
 * with libzip. Each entry's block gives its name on the first line, its content after, and marks
 * compression with a trailing " *" on the name.
 */
#include "PackageInput.h"

#include <QFile>
#include <zip.h>

namespace {

const QByteArray entryStart("== ");
const QByteArray nextEntry("\n== ");

PackageInput::Entry entryOf(const QByteArray& block)
{
    const qsizetype lineEnd = block.indexOf('\n');
    // A block without a line feed is all name and gets empty content; "a.json *\n{}" gives name
    // "a.json", compressed, content "{}".
    QByteArray name = lineEnd < 0 ? block : block.left(lineEnd);
    PackageInput::Entry entry;
    entry.compressed = name.endsWith(" *");
    if (entry.compressed) {
        name.chop(2);
    }
    entry.name = QString::fromUtf8(name);
    entry.content = lineEnd < 0 ? QByteArray() : block.mid(lineEnd + 1);
    return entry;
}

} // namespace

QList<PackageInput::Entry> PackageInput::entriesOf(const QByteArray& input)
{
    QList<Entry> entries;
    // An input that starts with neither "PK" nor "== " yields no entries, so an empty archive is
    // written.
    if (!input.startsWith(entryStart)) {
        return entries;
    }
    qsizetype start = entryStart.size();
    // Using <= keeps an empty last entry: "== a\nx\n== " gives "a" with content "x", then, with
    // start at 10 equal to the size, an entry with an empty name and no content.
    while (start <= input.size()) {
        const qsizetype end = input.indexOf(nextEntry, start);
        const qsizetype stop = end < 0 ? input.size() : end;
        entries.append(entryOf(input.mid(start, stop - start)));
        if (end < 0) {
            break;
        }
        start = end + nextEntry.size();
    }
    return entries;
}

bool PackageInput::write(const QByteArray& input, const QString& path)
{
    if (isArchive(input)) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(input) == input.size();
    }
    // Any earlier file at the path is removed before the archive is built.
    QFile::remove(path);
    return writeArchive(entriesOf(input), path);
}

bool PackageInput::writeArchive(const QList<Entry>& entries, const QString& path)
{
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        return false;
    }
    for (const Entry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        // The buffer stays with the entries until the archive is closed.
        zip_source_t* source =
            zip_source_buffer(archive, entry.content.constData(), entry.content.size(), 0);
        if (source == nullptr) {
            // An entry whose source cannot be made is left out silently, as is one that cannot be
            // added.
            continue;
        }
        const zip_int64_t index =
            zip_file_add(archive, name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The add failed, so the source was not taken over and is freed here.
            zip_source_free(source);
            continue;
        }
        zip_set_file_compression(archive, zip_uint64_t(index),
                                 entry.compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) {
        // zip_close does the writing; when it fails, zip_discard frees the archive without writing
        // it.
        zip_discard(archive);
        return false;
    }
    return true;
}
