#pragma once

#include <QString>
#include <QStringList>

// The archive's identifiers: joins of their parts with "_", each part percent-encoded
// ("_" too) so that any transect or trip name keeps the join unambiguous. Made of what the
// data hold, never of when the export ran, so the same data give the same identifiers.
class DwcaIdentifiers
{
public:
    // The cruise: station and trip.
    static QString cruise(const QString& station, const QString& trip);
    // A sample: the cruise's, the transect, its width and the UTC date (yyyyMMdd).
    static QString sample(const QString& cruiseId, const QString& transect, const QString& width,
                          qint64 utcDay);
    // A count interval: the sample's and its start in UTC (yyyyMMddTHHmmssZ).
    static QString interval(const QString& sampleId, qint64 utcStart);
    // A sighting: station, its UTC moment and its record number ("" where it has none).
    static QString occurrence(const QString& station, qint64 utc, const QString& record);

    // The parts joined.
    static QString join(const QStringList& parts);
    // A UTC moment as 2026-06-09T20:00:00Z.
    static QString isoUtc(qint64 utc);
};
