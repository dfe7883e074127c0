#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The tables of the observation database: `observations` (40 columns and the fix's
// quality, unique on date, time and type), its index `observation_id_key`, and `log`.
//
// The column table below is the one place that links a stored column to the entry
// form field it comes from, to the key of the same value in list and grid items, and
// to its CSV header and position. Row building, list items, track-point rows, the
// list roles and the CSV header, export order and import mapping all derive from it.
class ObservationSchema
{
public:
    // Where a row's value comes from when an observation or a track point is stored.
    enum class Source
    {
        Survey,      // a field of the survey form (sticky; carried on track points too)
        Observation, // a field of the observation form
        Stamp,       // stamped when the observation starts: position, date, time
        Computed,    // set by the writer: record number, creation stamp, row type
    };

    struct Column
    {
        const char* name;
        const char* declaredType; // empty: no declared type
        const char* key;          // name of the value in list and grid items; empty: none
        Source source;
        const char* formKey; // the form's property holding the value; empty: none
        bool onTrackPoint;   // a track-point row takes it from the forms
        const char* csvHeader;
        int csvPosition; // 0-based position among the CSV fields
    };

    // What a column's values are, beyond SQLite's declared type: the typed columns of a
    // GIS layer and the checks of an import are made from it.
    enum class ValueType
    {
        Text,       // text, or anything (the untyped user columns)
        Integer,    // a whole number
        Latitude,   // decimal degrees, -90 to 90
        Longitude,  // decimal degrees, -180 to 180
        Date,       // yyyy-MM-dd, local
        Time,       // HH:mm:ss, local
        Timestamp,  // local date and time with the zone offset (gps_time)
        RecordType, // USER, GPS or DEL
    };

    static const QList<Column>& columns();
    static ValueType valueType(const Column& column);
    static QStringList columnNames();
    static bool hasColumn(const QString& name);
    // The column of that name; null for a name that is no column.
    static const Column* column(const QString& name);

    // The row's values under the names list and grid items use, as text (NULL: empty).
    static QVariantMap itemFromRow(const QVariantMap& row);
    // The keys of every value that items carry, in column order.
    static QStringList itemKeys();

    // The CSV header names and the table columns, both in CSV order.
    static QStringList csvHeaders();
    static QStringList columnsInCsvOrder();

    // The fix's quality at a row's stamp, kept in columns of `observations` that no text
    // format carries (CSV, ESAS, the grid and the import know only the columns above): the
    // satellites used, the HDOP, the receiver's quality indicator and the age in seconds of
    // the fix by its arrival. NULL where the source did not report it (and on rows stored
    // or imported without it).
    struct FixColumn
    {
        const char* name;
        const char* declaredType; // "integer" or "real"
    };
    static const QList<FixColumn>& fixColumns();
    static QStringList fixColumnNames();

    static QString createObservationsTable();
    static QString createObservationIndex();
    static QString createLogTable();
    // Tables that re-creation drops; the last two come from older releases only.
    static QStringList droppedOnRecreate();
};
