/*
 * Checks observation CSV lines against the schema's column table. The constructor gives each CSV
 * position a kind, which starts as plain text. It lists the positions whose kind is not text, the
 * whole-number columns with a bound narrower than the store's, and where the record column stands.
 * headerProblem asks for the exact names in order. recordProblem checks three things in turn: the
 * field count, then the form of each typed field from left to right, then the narrow bounds. Each
 * method returns only the first problem it finds.
 */
#include "ObservationRecordCheck.h"

#include "store/ObservationBounds.h"
#include "store/ObservationSchema.h"

#include <QDate>

namespace {

// The match is exact and case-sensitive, so "NULL" or an empty field is not taken as null.
bool isNullField(QStringView field)
{
    return field == QLatin1String("null");
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of the digits of field from position from, count of them; -1 when one is no digit.
int digitsAt(QStringView field, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!isDigit(field.at(i))) {
            return -1;
        }
        // Each digit shifts the value one place: "307" gives 3, then 30, then 307. Callers read -1
        // as "not all digits".
        value = value * 10 + (field.at(i).unicode() - '0');
    }
    return value;
}

// An optional sign and up to 18 digits: a whole number SQLite stores as an integer, and
// every one the store keeps (ObservationBounds::wholeNumberDigits).
bool isWholeNumber(QStringView field)
{
    // A leading sign is skipped: "-42" gives start 1 and 2 digits. A lone "-" or an empty field
    // leaves no digits and fails.
    const qsizetype start =
        !field.isEmpty() && (field.front() == QLatin1Char('-') || field.front() == QLatin1Char('+'))
            ? 1
            : 0;
    const qsizetype digits = field.size() - start;
    return digits > 0 && digits <= ObservationBounds::wholeNumberDigits &&
           digitsAt(field, start, digits) >= 0;
}

bool isNumberWithin(QStringView field, double limit)
{
    bool ok = false;
    const double value = field.toDouble(&ok);
    return ok && value >= -limit && value <= limit; // false for NaN
}

// yyyy-MM-dd, a day of the calendar.
bool isDate(QStringView field)
{
    // The separators and the length are checked first, so digitsAt never reads past the ten
    // characters.
    if (field.size() != 10 || field.at(4) != QLatin1Char('-') || field.at(7) != QLatin1Char('-')) {
        return false;
    }
    const int year = digitsAt(field, 0, 4);
    const int month = digitsAt(field, 5, 2);
    const int day = digitsAt(field, 8, 2);
    // QDate::isValid rejects days the calendar lacks, so "2023-02-29" fails while "2024-02-29"
    // passes.
    return year >= 0 && month >= 0 && day >= 0 && QDate::isValid(year, month, day);
}

// HH:mm:ss on a 24-hour clock.
bool isTime(QStringView field)
{
    if (field.size() != 8 || field.at(2) != QLatin1Char(':') || field.at(5) != QLatin1Char(':')) {
        return false;
    }
    const int hours = digitsAt(field, 0, 2);
    const int minutes = digitsAt(field, 3, 2);
    const int seconds = digitsAt(field, 6, 2);
    // Each part is held to its clock range, so "24:00:00" and "12:00:60" are refused.
    return hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60 && seconds >= 0 && seconds < 60;
}

bool isRecordType(QStringView field)
{
    return field == QLatin1String("USER") || field == QLatin1String("GPS") ||
           field == QLatin1String("DEL");
}

} // namespace

ObservationRecordCheck::ObservationRecordCheck() : m_headers(ObservationSchema::csvHeaders())
{
    // Every header position starts as Text, so a CSV column with no schema entry is never checked.
    m_kinds.fill(Kind::Text, m_headers.size());
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        m_kinds[column.csvPosition] = kindOf(column);
        const QString name = QString::fromLatin1(column.name);
        // Only integer columns whose ObservationBounds maximum is below the store's largest whole
        // number get the extra bound check in recordProblem.
        if (kindOf(column) == Kind::Integer &&
            ObservationBounds::largestOf(name) < ObservationBounds::largestWholeNumber) {
            m_bounded << Bounded{column.csvPosition, name};
        }
        // This position names the record in a bound failure. It stays 0 when no column is called
        // "record".
        if (name == QLatin1String("record")) {
            m_recordPosition = column.csvPosition;
        }
    }
    // m_typed keeps CSV order, so recordProblem reports the leftmost bad field first.
    for (int position = 0; position < m_kinds.size(); ++position) {
        if (m_kinds.at(position) != Kind::Text) {
            m_typed << position;
        }
    }
}

ObservationRecordCheck::Kind ObservationRecordCheck::kindOf(const ObservationSchema::Column& column)
{
    using Type = ObservationSchema::ValueType;
    switch (ObservationSchema::valueType(column)) {
    case Type::Integer:
        return Kind::Integer;
    case Type::Latitude:
        return Kind::Latitude;
    case Type::Longitude:
        return Kind::Longitude;
    case Type::Date:
        return Kind::Date;
    case Type::Time:
        return Kind::Time;
    case Type::RecordType:
        return Kind::Type;
    case Type::Text:
    case Type::Timestamp: // kept as written; the date and time columns are checked
        break;
    }
    return Kind::Text;
}

// Date, time and type must always be present, while the numeric columns also accept "null".
bool ObservationRecordCheck::fits(Kind kind, QStringView field)
{
    switch (kind) {
    case Kind::Text:
        return true;
    case Kind::Integer:
        return isNullField(field) || isWholeNumber(field);
    case Kind::Latitude:
        return isNullField(field) || isNumberWithin(field, 90);
    case Kind::Longitude:
        return isNullField(field) || isNumberWithin(field, 180);
    case Kind::Date:
        return isDate(field);
    case Kind::Time:
        return isTime(field);
    case Kind::Type:
        return isRecordType(field);
    }
    return false;
}

QString ObservationRecordCheck::expected(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("text");
    case Kind::Integer:
        return QStringLiteral("a whole number or null");
    case Kind::Latitude:
        return QStringLiteral("a number from -90 to 90 or null");
    case Kind::Longitude:
        return QStringLiteral("a number from -180 to 180 or null");
    case Kind::Date:
        return QStringLiteral("a date as yyyy-MM-dd");
    case Kind::Time:
        return QStringLiteral("a time as HH:mm:ss");
    case Kind::Type:
        return QStringLiteral("USER, GPS or DEL");
    }
    return QString();
}

QString ObservationRecordCheck::headerProblem(const QStringList& fields) const
{
    // A count mismatch is reported before any names are compared.
    if (fields.size() != m_headers.size()) {
        return QStringLiteral("%1 fields, %2 expected in the observations header")
            .arg(fields.size())
            .arg(m_headers.size());
    }
    // The first differing name is reported by its 1-based position, for example "header field 3".
    for (qsizetype i = 0; i < m_headers.size(); ++i) {
        if (fields.at(i) != m_headers.at(i)) {
            return QStringLiteral("header field %1 is \"%2\", \"%3\" expected")
                .arg(i + 1)
                .arg(fields.at(i), m_headers.at(i));
        }
    }
    return QString();
}

QString ObservationRecordCheck::recordProblem(const QStringList& fields) const
{
    // The count is checked first, so the lookups by position below stay in range.
    if (fields.size() != m_headers.size()) {
        return QStringLiteral("%1 fields, %2 expected").arg(fields.size()).arg(m_headers.size());
    }
    for (const int position : m_typed) {
        const Kind kind = m_kinds.at(position);
        if (!fits(kind, fields.at(position))) {
            return QStringLiteral("%1 is \"%2\", %3 expected")
                .arg(m_headers.at(position), fields.at(position), expected(kind));
        }
    }
    // This loop runs only once every typed field fits, so toLongLong reads a whole number here.
    for (const Bounded& bounded : m_bounded) {
        const QString& field = fields.at(bounded.position);
        const QString over = isNullField(field)
                                 ? QString()
                                 : ObservationBounds::tooLarge(bounded.column, field.toLongLong(),
                                                               m_headers.at(bounded.position));
        if (!over.isEmpty()) {
            const QString& record = fields.at(m_recordPosition);
            // The record number comes from its own column. A null there still gives a readable
            // message.
            return (isNullField(record) ? QStringLiteral("a record without a number")
                                        : QStringLiteral("record ") + record) +
                   QStringLiteral(": ") + over;
        }
    }
    return QString();
}
