/*
 * Gives each whole-number observation column its upper bound and the message for a value above it.
 */
#include "ObservationBounds.h"

qint64 ObservationBounds::largestOf(QStringView column)
{
    // Only the column named "count" gets the smaller bound; every other column takes the 18-digit
    // one.
    return column == QLatin1String("count") ? largestCount : largestWholeNumber;
}

QString ObservationBounds::tooLarge(QStringView column, qint64 value, const QString& header)
{
    const qint64 largest = largestOf(column);
    if (value <= largest) {
        return QString();
    }
    return QStringLiteral("%1 is %2, at most %3").arg(header).arg(value).arg(largest);
}
