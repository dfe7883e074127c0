#pragma once

#include <QString>
#include <QStringList>

// One run of pelagrin-data: export or import over a database file. On the program's own
// database it works with the program's settings (after an import the record number goes
// on from the highest one imported, as in the program); on any other database with settings of its
// own, built-in values whose export folder is the database's folder, so that the program's settings
// are neither read nor changed. Writes its results to standard output and a single line
// to standard error on failure.
class DataCommand
{
public:
    // The database Pelagrin itself uses on this computer.
    static QString programDatabase();

    // Writes the three export files into folder (when empty: the settings' export folder
    // for the program's database, the database's folder for another) and prints their
    // paths. Returns the exit status.
    static int exportAll(const QString& database, const QString& folder);
    // Replaces the observations with the records of file, after a backup export into
    // backupFolder (the default export folder when empty); prints how many were stored.
    static int importFile(const QString& database, const QString& file,
                          const QString& backupFolder);

    // Writes the on-transect survey data as an ESAS submission file (checked before it is
    // kept) and prints what it holds and what was left out. Returns the exit status.
    static int exportEsas(const QString& database, const QString& campaignFile,
                          const QString& outFile);
    // Checks an ESAS submission file against the published table schemas; prints each
    // problem as FILE:LINE: text. Returns 1 when there is any.
    static int checkEsas(const QString& file);

    // Writes the observations, the animals' positions, the track and the effort into a GIS
    // file (format: GPKG, the default, GPX, KML, GeoJSON or FlatGeobuf), of one local day
    // when date is given; the gap bound is the ESAS campaign's. Prints the features per
    // layer. Returns the exit status.
    static int exportGis(const QString& database, const QString& outFile, const QString& format,
                         const QString& date, const QString& campaignFile);

    // Checks the rows of the local dates from..to (empty: open) for mistakes to fix and
    // prints one line a finding, then their count. Returns 1 when there is any error.
    static int check(const QString& database, const QString& from, const QString& to);

    // Pushes the rows (of local dates from since on, when given) to the programme archive
    // at conninfo under station (when empty: this installation's station id, for
    // Pelagrin's own database only) and prints the progress and a summary.
    static int push(const QString& database, const QString& conninfo, const QString& since,
                    const QString& station);
    // Writes every station's rows of one cruise of the archive into a new database file
    // and prints how many.
    static int pull(const QString& conninfo, const QString& cruise, const QString& outFile);
    // Writes the day report of one local date (YYYY-MM-DD) as one HTML file and prints its
    // path. Returns the exit status.
    static int report(const QString& database, const QString& date, const QString& outFile);

    // Prints "pelagrin-data: " and the message to standard error; returns 1.
    static int fail(const QString& message);
};
