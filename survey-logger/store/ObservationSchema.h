#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The tables of the observation database: `observations` (40 columns, unique on
// date, time and type), its index `observation_id_key`, and `log`.
class ObservationSchema
{
public:
    struct Column
    {
        const char* name;
        const char* declaredType; // empty: no declared type
        const char* key;          // name of the value in list and grid items; empty: none
    };

    static const QList<Column>& columns();
    static QStringList columnNames();
    static bool hasColumn(const QString& name);
    // The row's values under the names list and grid items use, as text (NULL: empty).
    static QVariantMap itemFromRow(const QVariantMap& row);

    static QString createObservationsTable();
    static QString createObservationIndex();
    static QString createLogTable();
    // Tables that re-creation drops; the last two come from older releases only.
    static QStringList droppedOnRecreate();
};
