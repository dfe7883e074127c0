#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Writes rows in the text format of PostgreSQL's COPY: values separated by tabs, one row
// a line, SQL NULL as \N, and backslash, tab, newline and carriage return escaped.
class ArchiveCopyText
{
public:
    void appendValue(QByteArrayView utf8);
    void appendNull();
    void endRow();

    bool isEmpty() const { return m_text.isEmpty(); }
    qsizetype size() const { return m_text.size(); }
    // The rows written so far; the writer starts again empty.
    QByteArray take();

private:
    void separate();

    QByteArray m_text;
    bool m_rowStarted = false;
};
