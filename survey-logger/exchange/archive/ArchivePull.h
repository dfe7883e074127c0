#pragma once

#include "store/StoreValue.h"

#include <QString>

class ArchiveConnection;

// Writes one cruise of the programme archive, every station's observations and track
// points, into a new logger database for analysis: the logger's observations table with a
// column of its own, `station`, and its unique index over (station, date, time, type), so
// that the rows of two stations logged in the same second are both kept. The review grid,
// the report and the exports read it like any logger database. The file appears only
// once it is complete.
class ArchivePull
{
public:
    // Returns the number of rows written; never writes over an existing file.
    static StoreValue<qint64> run(ArchiveConnection& archive, const QString& cruise,
                                  const QString& outFile);

    // The column of the pulled file that holds the station.
    static QString stationColumn() { return QStringLiteral("station"); }
};
