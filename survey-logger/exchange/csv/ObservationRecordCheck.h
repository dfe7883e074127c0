#pragma once

#include "store/ObservationSchema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Says whether the lines of an observations CSV file can be imported as they stand: the
// header names the columns of the export in the export's order, and a record has one field
// per column, whole numbers (or null) in the integer columns, latitude and longitude as
// numbers in range (or null), the date as yyyy-MM-dd, the time as HH:mm:ss and a known
// record type; a whole number within its column's bound (ObservationBounds: a count is
// refused over the largest plausible one, with the record named). Everything is derived from the
// column table; a field is looked at where it stands, without copying it.
class ObservationRecordCheck
{
public:
    ObservationRecordCheck();

    // Why the fields are not the observations header; empty when they are.
    QString headerProblem(const QStringList& fields) const;
    // Why the fields are not an importable record; empty when they are.
    QString recordProblem(const QStringList& fields) const;

private:
    enum class Kind
    {
        Text,
        Integer,
        Latitude,
        Longitude,
        Date,
        Time,
        Type,
    };

    static Kind kindOf(const ObservationSchema::Column& column);
    static bool fits(Kind kind, QStringView field);
    static QString expected(Kind kind);

    QStringList m_headers; // in CSV order
    QList<Kind> m_kinds;   // in CSV order
    QList<int> m_typed;    // the CSV positions of the columns that are not plain text
    // The whole-number columns bounded more narrowly than the store, by CSV position.
    struct Bounded
    {
        int position;
        QString column;
    };
    QList<Bounded> m_bounded;
    int m_recordPosition = 0;
};
