#pragma once

#include <QByteArray>
#include <QStringList>

// Joins a byte stream that arrives in arbitrary pieces into whole lines, ended by
// CR, LF or both. A partial line that grows past the limit without a line end is
// dropped, so a stream without line ends cannot fill the memory.
class NmeaLineBuffer
{
public:
    static constexpr qsizetype maxPartialLine = 4096;

    // Adds the bytes and returns the lines they complete, without their line ends
    // and without empty lines.
    QStringList append(const QByteArray& bytes);
    void clear() { m_partial.clear(); }
    qsizetype pendingBytes() const { return m_partial.size(); }

private:
    QByteArray m_partial;
};
