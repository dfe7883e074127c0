#pragma once

#include <QString>

struct sqlite3;

// What a crash test reads back from a database on a raw SQLite handle of its own, after the
// program that wrote it died: single answers and whether an observation it reported stored
// is there.
class StoredObservations
{
public:
    // An observation as the program reported it stored.
    struct Reported
    {
        QString date;
        QString time;
        int record = 0;
    };

    // The first column of the first row of a query, as text; empty without a row.
    static QString singleText(sqlite3* db, const char* sql);
    // Whether an observation row of this date, time and record number is stored.
    static bool isStored(sqlite3* db, const Reported& observation);
};
