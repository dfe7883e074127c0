/*
 * Collects rows of PostgreSQL COPY text in one buffer: separate() puts a tab between a row's
 * values, endRow() ends the line and clears that mark, and take() hands over the buffer.
 */
#include "ArchiveCopyText.h"

#include <utility>

void ArchiveCopyText::separate()
{
    if (m_rowStarted) {
        m_text += '\t';
    }
    m_rowStarted = true;
}

void ArchiveCopyText::appendValue(QByteArrayView utf8)
{
    separate();
    // A value's own tab or newline would otherwise split it; a<TAB>b goes out as a\tb.
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            m_text += "\\\\";
            break;
        case '\t':
            m_text += "\\t";
            break;
        case '\n':
            m_text += "\\n";
            break;
        case '\r':
            m_text += "\\r";
            break;
        default:
            m_text += c;
        }
    }
}

void ArchiveCopyText::appendNull()
{
    separate();
    m_text += "\\N";
}

void ArchiveCopyText::endRow()
{
    m_text += '\n';
    m_rowStarted = false;
}

QByteArray ArchiveCopyText::take()
{
    return std::exchange(m_text, QByteArray());
}
