#pragma once

#include <QString>
#include <QStringList>

// One run of pelagrin-data: export or import over a database file, with the
// settings of the program's settings store. Writes its results to standard output
// and a single line to standard error on failure.
class DataCommand
{
public:
    // The database Pelagrin itself uses on this computer.
    static QString programDatabase();

    // Writes the three export files into folder (the settings' export folder when
    // empty) and prints their paths. Returns the exit status.
    static int exportAll(const QString& database, const QString& folder);
    // Replaces the observations with the records of file, after a backup export into
    // backupFolder (the export folder when empty); prints how many were stored.
    static int importFile(const QString& database, const QString& file,
                          const QString& backupFolder);

    // Writes the on-transect survey data as an ESAS submission file (checked before it is
    // kept) and prints what it holds and what was left out. Returns the exit status.
    static int exportEsas(const QString& database, const QString& campaignFile,
                          const QString& outFile);
    // Checks an ESAS submission file against the published table schemas; prints each
    // problem as FILE:LINE: text. Returns 1 when there is any.
    static int checkEsas(const QString& file);

    // Prints "pelagrin-data: " and the message to standard error; returns 1.
    static int fail(const QString& message);
};
