/*
 * Strips tag blocks first and then sorts what remains; a broken tag block rejects the line before
 * its sentence is looked at.
 */
#include "NmeaStreamLine.h"

#include "NmeaDecoder.h"
#include "NmeaTagBlock.h"

NmeaStreamLine NmeaStreamLine::read(const QString& line)
{
    NmeaStreamLine result;
    NmeaTagBlock::Stripped stripped = NmeaTagBlock::strip(line);
    if (stripped.status == NmeaTagBlock::Status::Broken) {
        result.m_kind = Kind::Rejected;
        return result;
    }
    result.m_sentence = std::move(stripped.sentence);
    // Encapsulated sentences are sorted without any checksum test.
    if (result.m_sentence.startsWith(QLatin1Char('!'))) {
        result.m_kind = Kind::Encapsulated;
    } else if (isNmeaPositionSentence(result.m_sentence) ||
               isNmeaPrecisionSentence(result.m_sentence)) {
        // Only position and precision sentences are checksum-tested; anything else stays Other.
        result.m_kind = nmeaChecksumMatches(result.m_sentence) ? Kind::Position : Kind::Rejected;
    }
    if (result.m_kind == Kind::Rejected) {
        result.m_sentence.clear();
    }
    return result;
}
