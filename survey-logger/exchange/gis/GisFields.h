#pragma once

#include "GisWriter.h"

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class SqliteStatement;

// The fields of the observation layers, made from the column table: every column typed
// (whole numbers, reals for the coordinates, text; date, time, and gps_time as a timestamp
// with its zone offset), then the ship's course, the perpendicular distance and the fix's
// quality at the stamp (satellites, HDOP, quality indicator, age in seconds). A stored
// value that does not fit its field's type is left empty and named, never guessed at.
class GisFields
{
public:
    static const QList<GisWriter::Field>& observationFields();
    // The SELECT list that reads the columns in the order of the fields, then the fix's
    // quality as the file holds it (StoredFixColumns).
    static QString selectList(const QStringList& fixColumns);

    struct Row
    {
        QList<QVariant> values; // in the order of observationFields(), course and distance empty
        std::optional<GisWriter::Point> position;
        std::optional<qint64> utc;
        std::optional<double> distance; // metres
        std::optional<double> angle;    // degrees from the bow, clockwise
        QStringList leftOut;            // "count \"ca 20\"": values not written
        QString label;                  // record, date and time, for a person
        QString record;                 // the record number; empty where it has none
        QString moment;                 // the local date and time, as stored
    };
    static Row rowOf(const SqliteStatement& row);
    // Fills in the ship's course and the perpendicular distance, where known.
    static void setComputed(Row& row, std::optional<double> course);

    // The place of a column's value among the fields.
    static int fieldOf(const char* column);
    static int courseField();
    static int perpendicularField();
};
