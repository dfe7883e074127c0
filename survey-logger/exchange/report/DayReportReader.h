#pragma once

#include "DayReportData.h"
#include "store/StoreValue.h"

#include <QString>

// Gathers the day report's data of one local date from a database file in one pass over
// its rows in UTC order (UtcRowReader): the track by effort state, the sightings, the
// survey conditions as they changed, and per transect the effort the ESAS export counts
// (its legs, through CountIntervals, with the same gap bound). Reads on a connection of its own
// that never writes, so it may run beside keying.
class DayReportReader
{
public:
    DayReportReader(QString date, qint64 gapSeconds);

    StoreValue<DayReportData> read(const QString& databaseFile) const;

private:
    QString m_date;
    qint64 m_gapSeconds;
};
