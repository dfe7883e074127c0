#pragma once

#include "store/StoreValue.h"

#include <QString>
#include <QStringList>

class ArchiveConnection;

// Writes one cruise of the programme archive, every station's observations and track
// points, into a new logger database for analysis (track points logged without a trip id,
// before the observer set it, go with their station's cruise by time): the logger's observations
// table with a column of its own, `station`, and its unique index over (station, date, time, type),
// so that the rows of two stations logged in the same second are both kept; gps_time as the station
// wrote it. The review grid, the report and the exports read it like any logger database. The file
// appears only once it is complete. The archive's content never fails a pull: a row whose (station,
// date, time, type) the file holds already is left out and named with the row that holds it.
class ArchivePull
{
public:
    struct Result
    {
        qint64 written = 0;
        QStringList leftOut; // one line per row left out, naming both rows
    };

    // Never writes over an existing file; writes none for a cruise the archive does not
    // hold, and fails naming those it holds.
    static StoreValue<Result> run(ArchiveConnection& archive, const QString& cruise,
                                  const QString& outFile);

    // The column of the pulled file that holds the station.
    static QString stationColumn() { return QStringLiteral("station"); }
};
