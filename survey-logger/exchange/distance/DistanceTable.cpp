/*
 * Formats the lines of the distance table: the header names, CSV quoting of a single field, and
 * the short number form the file uses.
 */
#include "DistanceTable.h"

#include <cmath>

const QStringList& DistanceTable::header()
{
    static const QStringList names{"Region.Label", "Area",    "Sample.Label", "Effort",
                                   "distance",     "size",    "object",       "distbegin",
                                   "distend",      "species", "beaufort",     "flying"};
    return names;
}

QString DistanceTable::fieldOf(const QString& value)
{
    // A value with blanks at either end is quoted too, so that its blanks stay part of the field.
    const bool quoted = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
                        value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
                        (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!quoted) {
        return value;
    }
    QString inner = value;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QByteArray DistanceTable::lineOf(const QStringList& fields)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString& field : fields) {
        written << fieldOf(field);
    }
    return written.join(QLatin1Char(',')).toUtf8() + '\n';
}

QString DistanceTable::numberOf(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // Zeros are chopped only after a decimal point, so 100 keeps its zeros; numberOf(2.50, 2)
    // gives "2.5" and numberOf(3.0, 1) gives "3".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    // A small negative value rounds to "-0": -0.0001 at 2 decimals gives "-0.00", then "-0." and
    // then "-0", which is written as 0.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}
