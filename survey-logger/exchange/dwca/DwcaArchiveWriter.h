#pragma once

#include "store/StoreResult.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// Writes the archive: the rows of the three data files stream into scratch files as they
// come, each opened with its header line; finish() zips them with meta.xml and eml.xml
// (libzip) under the final name with ".partial" added and renames that to the final name
// once complete, replacing a file of that name only then. A run that fails or is dropped
// leaves no file under either name.
class DwcaArchiveWriter
{
public:
    enum Table
    {
        Event,
        Occurrence,
        Measurement,
        TableCount
    };

    DwcaArchiveWriter();
    ~DwcaArchiveWriter();
    DwcaArchiveWriter(const DwcaArchiveWriter&) = delete;
    DwcaArchiveWriter& operator=(const DwcaArchiveWriter&) = delete;

    // The scratch files, each with its header; a failure to make them is the result.
    StoreResult open();
    // Empties the scratch files to their headers: the rows come again.
    void restart();
    // One row: its fields joined with tabs (any tab or line break in a value made a blank).
    void add(Table table, const QStringList& fields);
    qint64 rows(Table table) const { return m_rows[table]; }

    // The archive written to outFile from the scratch files and the two XML documents.
    StoreResult finish(const QString& outFile, const QByteArray& metaXml, const QByteArray& emlXml);

    // The name the archive is written under until it is complete.
    static QString partialOf(const QString& outFile)
    {
        return outFile + QStringLiteral(".partial");
    }

private:
    QTemporaryDir m_scratch;
    QFile m_files[TableCount];
    QByteArray m_headers[TableCount];
    qint64 m_rows[TableCount] = {0, 0, 0};
    bool m_failed = false;
};
