#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// The text forms of dates, times and values that the logger stores and shows.
// Dates and times are the computer's local time.
class TextFormats
{
public:
    // "0" and the digit below 10, the number itself otherwise: 7 -> "07".
    static QString zeroPadTwo(int value);
    // The text preceded by spaces up to `length` characters; never shortened.
    static QString leftPad(const QString& text, int length);
    // Empty for a missing value, its text otherwise (zero gives "0").
    static QString fieldToString(const QVariant& value);
    // YYYY-MM-DD
    static QString localDateFromTimestamp(const QDateTime& moment);
    // hh:mm:ss, 24-hour clock
    static QString localTimeFromTimestamp(const QDateTime& moment);
    // YYYY-MM-DDThh:mm:ss followed by the offset from UTC as a sign and hhmm.
    static QString localTimestampFromTimestamp(const QDateTime& moment);
    // Today's local date as year, month and day: {"2026", "12", "16"}.
    static QStringList getTodayISO8601(const QDateTime& now = QDateTime::currentDateTime());
};
