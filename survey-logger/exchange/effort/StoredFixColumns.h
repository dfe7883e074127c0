#pragma once

#include <QStringList>

struct sqlite3;

// The fix's quality columns (satellites, HDOP, quality indicator, age) as the readers of a
// database file select them: the column where the file has it, NULL under the column's
// name where the file was written before those columns existed and not opened since by
// the logger (which adds them).
class StoredFixColumns
{
public:
    // SELECT items, in the order of ObservationSchema::fixColumns().
    static QStringList selectItems(sqlite3* handle);
};
