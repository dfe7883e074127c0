#pragma once

#include <QString>

// One line of an NMEA stream, sorted for the position receivers once its tag blocks are
// stripped: a sentence for the decoder (a GGA or RMC sentence of a satellite receiver's
// talker, or a GSA sentence with the fix's precision), an encapsulated
// sentence (one starting with "!", such as AIS's "!AIVDM" and "!AIVDO", which never gives
// the ship's own position), a line that fails a checksum (of its tag block or of its
// position sentence), or anything else.
class NmeaStreamLine
{
public:
    enum class Kind
    {
        Position,
        Encapsulated,
        Rejected,
        Other
    };

    static NmeaStreamLine read(const QString& line);

    Kind kind() const { return m_kind; }
    // The sentence without its tag blocks; empty for a rejected line.
    const QString& sentence() const { return m_sentence; }

private:
    Kind m_kind = Kind::Other;
    QString m_sentence;
};
