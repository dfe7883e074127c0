/*
 * Collects rows of PostgreSQL COPY text in one buffer: separate() puts a tab between a row's
 * values, endRow() ends the line and clears that mark, and take() hands over the buffer while the
 * row state stays. A value holding none of the four escapable bytes is appended whole, skipping
 * the byte loop.
 */
#include "ArchiveCopyText.h"

#include <algorithm>
#include <utility>

void ArchiveCopyText::separate()
{
    if (m_rowStarted) {
        m_text += '\t';
    }
    m_rowStarted = true;
}

namespace {

bool needsEscape(char c)
{
    return c == '\\' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

void ArchiveCopyText::appendValue(QByteArrayView utf8)
{
    separate();
    // Most values hold nothing to escape and go in at once.
    if (std::none_of(utf8.begin(), utf8.end(), needsEscape)) {
        m_text.append(utf8);
        return;
    }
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
    // An unescaped backslash-N is NULL; a value made of those two bytes comes out as \\N.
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
