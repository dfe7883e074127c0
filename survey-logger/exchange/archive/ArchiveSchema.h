#pragma once

#include "store/ObservationSchema.h"
#include "store/StoreResult.h"

#include <QString>
#include <QStringList>

class ArchiveConnection;

// The tables of the programme archive on PostgreSQL with PostGIS, made from the
// observation column table: `observations` (observations and the rows taken out of use)
// and `track` (the track points), each with every column of the logger's table, typed,
// plus the station that logged the row, the cruise (its trip id), a point geometry,
// gps_time as the station wrote it (its zone offset included) and the fix's quality at the
// row's stamp; `pushes` records every push.
// A row is (station, date, time, type), as the logger's own unique index and the pulled
// file's make it: its record number is one of its values. `<table>_set_aside` keeps the
// rows an older archive held twice under that key.
// `schema_version` holds the version the tables are at; migrate() brings them to the
// current one in one transaction.
class ArchiveSchema
{
public:
    static int currentVersion();
    // Makes the missing tables (and the PostGIS extension) and runs the migrations past
    // the stored version, all or nothing.
    static StoreResult migrate(ArchiveConnection& archive);

    // The two tables of rows.
    static QString observationsTable() { return QStringLiteral("observations"); }
    static QString trackTable() { return QStringLiteral("track"); }
    // The name of a table's unique key.
    static QString keyName(const QString& table) { return table + QStringLiteral("_key"); }
    static QStringList keyColumns();
    // The table that keeps the rows the migration to the current key set aside.
    static QString setAsideTable(const QString& table)
    {
        return table + QStringLiteral("_set_aside");
    }
    // gps_time as the station wrote it: the moment's zone offset, which timestamptz drops.
    static QString loggedGpsTimeColumn() { return QStringLiteral("gps_time_logged"); }

    // The logger's columns, in the column table's order, then gps_time as logged, then the
    // fix's quality.
    static QStringList valueColumns();
    // The PostgreSQL type of a logger column.
    static QString typeOf(const ObservationSchema::Column& column);
    static QString typeOf(const ObservationSchema::FixColumn& column);
    // The names quoted for SQL and joined by commas, each with prefix ("a." or "") before it.
    static QString quotedList(const ArchiveConnection& archive, const QStringList& names,
                              const QString& prefix = QString());
};
