#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The values of one row of `observations`, by column name, in the order they were
// set. Only columns of the table are accepted. Empty text is kept as NULL, so that
// a new row never stores an empty string.
class ObservationRow
{
public:
    // Sets the value of a column; returns false (and keeps nothing) for a name that
    // is not a column of the table.
    bool set(const QString& column, const QVariant& value);
    QVariant value(const QString& column) const;

    const QStringList& columns() const { return m_columns; }
    const QVariantList& values() const { return m_values; }
    bool isEmpty() const { return m_columns.isEmpty(); }

    // NULL for a null value and for empty text, the value itself otherwise.
    static QVariant storedValue(const QVariant& value);

private:
    // Where each column of the table sits in m_columns, -1 while it is not set: the
    // 40 values of a row are set and read without a search among the names.
    qsizetype& slotAt(qsizetype tableIndex);

    QStringList m_columns;
    QVariantList m_values;
    QList<qsizetype> m_slots;
};
