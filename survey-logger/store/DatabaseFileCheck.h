#pragma once

#include <QString>

// Whether a file is an observation database of Pelagrin, learnt without changing a byte of
// it (opened read-only, nothing created): the commands and exchanges that only read a
// database refuse any other file (an MBTiles basemap, a GeoPackage, an empty or text
// file) before they open it, so that none of them turns such a file into a database or
// reads a foreign table as survey rows. A database of ours has an `observations` table
// with every column of ObservationSchema under its declared type, and a `log` table.
class DatabaseFileCheck
{
public:
    enum class Kind
    {
        Pelagrin,      // a database of this release
        OlderPelagrin, // ours, from a release before flock_id (the program adds it on opening)
        Missing,       // no such file (or a folder)
        Empty,         // a file of no bytes
        NotSqlite,     // not an SQLite database
        Unreadable,    // SQLite could not read it (permissions, damage): reason says why
        Foreign,       // SQLite, but not our tables
    };

    struct Verdict
    {
        Kind kind = Kind::Missing;
        // One line naming the file and what it is, for a refusal; empty for Pelagrin.
        QString reason;
    };

    static Verdict of(const QString& file);
    // Empty when the file is a database of this release; else the one-line reason to
    // refuse reading it.
    static QString refusalToRead(const QString& file);
};
