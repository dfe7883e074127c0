/*
 * Streams the rows of three tables into scratch files and zips them into one archive. open makes
 * one scratch file per table in a temporary folder and writes its header line. add appends
 * tab-separated rows, and restart empties the files back to their headers. finish packs them with
 * meta.xml and eml.xml under the partial name and then renames it to outFile. Write failures in
 * add and restart are only gathered in m_failed, so they surface at finish, which then makes no
 * archive at all.
 */
#include "DwcaArchiveWriter.h"

#include "DwcaTerms.h"

#include <cstdio>
#include <QDir>
#include <QFileInfo>
#include <zip.h>

namespace {

// Any table number other than Event and Occurrence maps to the measurement terms.
const DwcaTerms::File& termsOf(int table)
{
    switch (table) {
    case DwcaArchiveWriter::Event:
        return DwcaTerms::event();
    case DwcaArchiveWriter::Occurrence:
        return DwcaTerms::occurrence();
    default:
        return DwcaTerms::measurement();
    }
}

QString zipError(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// Adds a source under a name, deflated fast; false, with the archive's error, on failure.
bool addEntry(zip_t* archive, zip_source_t* source, const QString& name, QString* error)
{
    // A null source means the zip_source_* call before it failed, and that error is already held
    // by the archive.
    if (source == nullptr) {
        *error = zipError(archive);
        return false;
    }
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source,
                                           ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // libzip takes ownership of the source only when zip_file_add succeeds, so on failure it is
    // freed here.
    if (index < 0) {
        zip_source_free(source);
        *error = zipError(archive);
        return false;
    }
    // Deflate at level 1, the fastest.
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    return true;
}

} // namespace

DwcaArchiveWriter::DwcaArchiveWriter() = default;

DwcaArchiveWriter::~DwcaArchiveWriter() = default;

StoreResult DwcaArchiveWriter::open()
{
    // The temporary folder is made when the writer is constructed; it is invalid when it could not
    // be created.
    if (!m_scratch.isValid()) {
        return StoreResult::failure(QStringLiteral("cannot make a scratch folder: ") +
                                    m_scratch.errorString());
    }
    for (int table = 0; table < TableCount; ++table) {
        const DwcaTerms::File& terms = termsOf(table);
        // The header is kept so that restart can write it again.
        m_headers[table] = terms.columns.join(QLatin1Char('\t')).toUtf8() + '\n';
        m_files[table].setFileName(m_scratch.filePath(terms.name));
        if (!m_files[table].open(QIODevice::ReadWrite | QIODevice::Truncate) ||
            m_files[table].write(m_headers[table]) < 0) {
            return StoreResult::failure(
                QStringLiteral("cannot write the scratch file %1: %2")
                    .arg(m_files[table].fileName(), m_files[table].errorString()));
        }
    }
    return {};
}

void DwcaArchiveWriter::restart()
{
    for (int table = 0; table < TableCount; ++table) {
        // A table whose file never opened, because open stopped early, is skipped.
        if (!m_files[table].isOpen()) {
            continue;
        }
        // The position stays past the old end after resize, so seek(0) is needed to write the
        // header at the start.
        m_files[table].resize(0);
        m_files[table].seek(0);
        m_failed |= m_files[table].write(m_headers[table]) < 0;
        m_rows[table] = 0;
    }
}

void DwcaArchiveWriter::add(Table table, const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += '\t';
        }
        // Tabs and line breaks are replaced byte by byte in UTF-8, where those bytes never occur
        // inside a multibyte character, so only the real characters change.
        QByteArray value = fields.at(i).toUtf8();
        for (char& c : value) {
            if (c == '\t' || c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        line += value;
    }
    line += '\n';
    // A short write marks the run as failed, and the row is still counted.
    m_failed |= m_files[table].write(line) != line.size();
    ++m_rows[table];
}

StoreResult DwcaArchiveWriter::finish(const QString& outFile, const QByteArray& metaXml,
                                      const QByteArray& emlXml)
{
    // Flushed so the data on disk is complete when zip_source_file reads each file by name.
    for (QFile& file : m_files) {
        m_failed |= !file.flush();
    }
    if (m_failed) {
        return StoreResult::failure(QStringLiteral("cannot write the scratch files in %1: %2")
                                        .arg(m_scratch.path(), m_files[0].errorString()));
    }
    const QString partial = partialOf(outFile);
    // A partial file left from an earlier run is removed before the archive is opened.
    QFile::remove(partial);
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return StoreResult::failure(QStringLiteral("cannot write %1: %2").arg(partial, text));
    }
    QString error;
    bool added = true;
    for (int table = 0; table < TableCount && added; ++table) {
        // Start 0 and length -1 take the whole file; libzip reads it only at zip_close. The loop
        // stops at the first entry that fails, keeping its error.
        added =
            addEntry(archive,
                     zip_source_file(
                         archive, QFile::encodeName(m_files[table].fileName()).constData(), 0, -1),
                     termsOf(table).name, &error);
    }
    // The buffers live until zip_close() has read them.
    for (const auto& [name, bytes] :
         {std::pair<const char*, const QByteArray*>{"meta.xml", &metaXml}, {"eml.xml", &emlXml}}) {
        // The && skips adding the XML entries once an earlier entry has failed.
        added = added && addEntry(archive,
                                  zip_source_buffer(archive, bytes->constData(),
                                                    zip_uint64_t(bytes->size()), 0),
                                  QString::fromLatin1(name), &error);
    }
    if (!added || zip_close(archive) != 0) {
        // When every entry was added, the failure came from zip_close and its error is on the
        // archive; otherwise error already holds the addEntry failure.
        if (added) {
            error = zipError(archive);
        }
        // zip_discard frees the archive without writing anything.
        zip_discard(archive);
        QFile::remove(partial);
        return StoreResult::failure(QStringLiteral("cannot write %1: %2").arg(partial, error));
    }
    // Only this step puts the archive under outFile; if it fails, the complete partial file is
    // removed too, so neither name holds a file.
    if (std::rename(QFile::encodeName(partial).constData(),
                    QFile::encodeName(outFile).constData()) != 0) {
        QFile::remove(partial);
        return StoreResult::failure(QStringLiteral("cannot rename %1 to %2").arg(partial, outFile));
    }
    return {};
}
