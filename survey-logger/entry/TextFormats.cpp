/*
 * Builds the text forms of numbers, values, dates and times, with all dates and times in the
 * computer's local zone.
 */
#include "TextFormats.h"

#include <cstdio>

QString TextFormats::zeroPadTwo(int value)
{
    // Values of 100 and more are not padded: 123 gives "123".
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

QString TextFormats::leftPad(const QString& text, int length)
{
    // With truncation off, ("ab", 5) gives "   ab" and a longer text is returned whole.
    return text.rightJustified(length, QLatin1Char(' '), false);
}

QString TextFormats::fieldToString(const QVariant& value)
{
    return value.isNull() || !value.isValid() ? QString() : value.toString();
}

QString TextFormats::localDateFromTimestamp(const QDateTime& moment)
{
    // The ISO form is yyyy-MM-dd for the years 0 to 9999, made without a format string to
    // interpret: it runs several times on every keyed observation.
    const QDate date = moment.toLocalTime().date();
    return date.year() >= 0 && date.year() <= 9999 ? date.toString(Qt::ISODate)
                                                   : date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString TextFormats::localTimeFromTimestamp(const QDateTime& moment)
{
    return moment.toLocalTime().time().toString(Qt::ISODate); // HH:mm:ss
}

QString TextFormats::localTimestampFromTimestamp(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    const int offset = local.offsetFromUtc();
    // The zone is built from the offset in seconds: -12600 gives 210 minutes and "-0330". The %
    // 100 keeps the hours to two digits, so the sign, four digits and the terminator fit the
    // eight-byte buffer.
    const int minutes = qAbs(offset) / 60;
    char zone[8];
    std::snprintf(zone, sizeof zone, "%c%02d%02d", offset < 0 ? '-' : '+', minutes / 60 % 100,
                  minutes % 60);
    return localDateFromTimestamp(local) + QLatin1Char('T') + localTimeFromTimestamp(local) +
           QLatin1String(zone);
}

QStringList TextFormats::getTodayISO8601(const QDateTime& now)
{
    const QDate today = now.toLocalTime().date();
    // The year is not padded.
    return {QString::number(today.year()), zeroPadTwo(today.month()), zeroPadTwo(today.day())};
}
