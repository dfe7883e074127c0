#pragma once

#include "DwcaLookups.h"
#include "exchange/effort/UtcRowReader.h"
#include "store/StoreResult.h"

#include <QList>
#include <QString>

// What an export will meet, read before anything is written: whether the file is a
// Pelagrin database at all; the species codes of the sightings on effort in the dates that
// have no scientific name, each with its records and birds, so that the user decides on
// them before the archive is made; and the trip and dates the rows span, which name the
// archive.
class DwcaPlan
{
public:
    struct Unknown
    {
        QString code; // upper case, as the export looks it up
        int records = 0;
        qint64 birds = 0;
    };
    using Dates = UtcRowReader::Dates; // stored local dates

    // Reads the database file (read-only); a failure, or a file that is no Pelagrin
    // database, is the result.
    static StoreResult read(const QString& databaseFile, const Dates& dates,
                            const DwcaLookups& lookups, DwcaPlan* plan);

    QList<Unknown> unknown;
    QString trip;      // of the first row
    QString firstDate; // the stored local dates of the first and last rows
    QString lastDate;

    // "XXXX 3 (2), YYYY 1 (1)": code, birds and (records) of each.
    static QString describe(const QList<Unknown>& unknown);
};
