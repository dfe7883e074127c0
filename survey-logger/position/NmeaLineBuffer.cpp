/*
 * Splits the accumulated bytes at every CR or LF and keeps only the unfinished tail for the next
 * call.
 */
#include "NmeaLineBuffer.h"

QStringList NmeaLineBuffer::append(const QByteArray& bytes)
{
    m_partial += bytes;
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_partial.size(); ++i) {
        const char c = m_partial.at(i);
        if (c != '\n' && c != '\r') {
            continue;
        }
        // In a CR LF pair the LF finds start already past the CR, so no empty line is produced.
        if (i > start) {
            lines << QString::fromUtf8(m_partial.mid(start, i - start));
        }
        start = i + 1;
    }
    m_partial.remove(0, start);
    // A tail longer than 4096 bytes is discarded.
    if (m_partial.size() > maxPartialLine) {
        m_partial.clear();
    }
    return lines;
}
