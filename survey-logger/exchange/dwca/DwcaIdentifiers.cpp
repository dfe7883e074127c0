/*
 * Builds the archive's identifiers from the data alone. join percent-encodes each part, "_"
 * included, and joins the parts with "_". sample and interval append to an id that is already
 * encoded, so the cruise's parts are not encoded twice.
 */
#include "DwcaIdentifiers.h"

#include <QDateTime>
#include <QUrl>

namespace {

QString compact(qint64 utc, const QString& format)
{
    return QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).toString(format);
}

} // namespace

QString DwcaIdentifiers::join(const QStringList& parts)
{
    QStringList encoded;
    for (const QString& part : parts) {
        // An underscore in a part becomes %5F; e.g. transect "A_1" gives "A%5F1", so the joining
        // underscores stay unambiguous.
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(part, QByteArray(), "_"));
    }
    return encoded.join(QLatin1Char('_'));
}

QString DwcaIdentifiers::isoUtc(qint64 utc)
{
    return compact(utc, QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

QString DwcaIdentifiers::cruise(const QString& station, const QString& trip)
{
    return join({station, trip});
}

QString DwcaIdentifiers::sample(const QString& cruiseId, const QString& transect,
                                const QString& width, qint64 utcDay)
{
    return cruiseId + QLatin1Char('_') +
           join({transect, width + QStringLiteral("m"),
                 compact(utcDay, QStringLiteral("yyyyMMdd"))});
}

QString DwcaIdentifiers::interval(const QString& sampleId, qint64 utcStart)
{
    // Only the time of day is added, since the sample id already carries the UTC date.
    return sampleId + QLatin1Char('_') + compact(utcStart, QStringLiteral("HHmmss'Z'"));
}

QString DwcaIdentifiers::occurrence(const QString& station, qint64 utc, const QString& record)
{
    // "n" marks a sighting with no record and "r" prefixes a record number, e.g. record 12 gives
    // "r12", so the two kinds never collide.
    return join({station, compact(utc, QStringLiteral("yyyyMMdd'T'HHmmss'Z'")),
                 record.isEmpty() ? QStringLiteral("n") : QStringLiteral("r") + record});
}
