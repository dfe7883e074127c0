/*
 * Walks the consecutive backslash-delimited groups at the start of a line, checks each group's
 * checksum and gathers its comma-separated parameters.
 */
#include "NmeaTagBlock.h"

namespace {

constexpr QChar backslash(u'\\');

// True when "text*hh" carries two hexadecimal digits that match the exclusive or of text.
bool checksumMatches(QStringView text, QStringView given)
{
    bool isHex = false;
    const uint expected = given.toUInt(&isHex, 16);
    if (given.size() != 2 || !isHex) {
        return false;
    }
    uint sum = 0;
    // Only the low byte of each character enters the exclusive or.
    for (const QChar c : text) {
        sum ^= c.unicode() & 0xFF;
    }
    return sum == expected;
}

} // namespace

NmeaTagBlock::Stripped NmeaTagBlock::strip(const QString& line)
{
    Stripped result;
    if (!line.startsWith(backslash)) {
        result.sentence = line;
        return result;
    }
    qsizetype at = 0;
    // Groups may follow one another directly, as in "\a*hh\\b*hh\$GPGGA…"; the loop stops at the
    // first character that is not a backslash.
    while (at < line.size() && line.at(at) == backslash) {
        const qsizetype end = line.indexOf(backslash, at + 1);
        const QStringView group =
            end < 0 ? QStringView() : QStringView(line).mid(at + 1, end - at - 1);
        // The last star in a group marks its checksum.
        const qsizetype star = group.lastIndexOf(u'*');
        if (end < 0 || star < 0 || !checksumMatches(group.left(star), group.mid(star + 1))) {
            result.status = Status::Broken;
            result.parameters.clear();
            return result;
        }
        for (const QStringView parameter : group.left(star).split(u',', Qt::SkipEmptyParts)) {
            result.parameters << parameter.toString();
        }
        at = end + 1;
    }
    result.status = Status::Valid;
    // Everything after the last group's closing backslash is the sentence.
    result.sentence = line.mid(at);
    return result;
}
