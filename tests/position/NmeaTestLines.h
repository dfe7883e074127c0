#pragma once

#include <QString>

// Lines of an NMEA stream as a ship's network writes them, for the tests.
namespace NmeaTestLines {

// The exclusive or of the characters, as two upper-case hexadecimal digits.
inline QString checksumOf(const QString& text)
{
    uint sum = 0;
    for (const QChar c : text) {
        sum ^= c.unicode() & 0xFF;
    }
    return QString::number(sum, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// start ("$" or "!") + body + "*hh".
inline QString sentence(const QString& start, const QString& body)
{
    return start + body + QLatin1Char('*') + checksumOf(body);
}

// "\" + parameters + "*hh\".
inline QString tagBlock(const QString& parameters)
{
    return QLatin1Char('\\') + parameters + QLatin1Char('*') + checksumOf(parameters) +
           QLatin1Char('\\');
}

} // namespace NmeaTestLines
