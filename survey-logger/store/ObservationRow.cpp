#include "ObservationRow.h"

#include "ObservationSchema.h"

bool ObservationRow::set(const QString& column, const QVariant& value)
{
    if (!ObservationSchema::hasColumn(column)) {
        return false;
    }
    const QVariant stored = storedValue(value);
    const qsizetype index = m_columns.indexOf(column);
    if (index >= 0) {
        m_values[index] = stored;
    } else {
        if (m_columns.isEmpty()) { // room for a whole row at once
            m_columns.reserve(ObservationSchema::columns().size());
            m_values.reserve(ObservationSchema::columns().size());
        }
        m_columns << column;
        m_values << stored;
    }
    return true;
}

QVariant ObservationRow::value(const QString& column) const
{
    const qsizetype index = m_columns.indexOf(column);
    return index >= 0 ? m_values.at(index) : QVariant();
}

QVariant ObservationRow::storedValue(const QVariant& value)
{
    if (value.isNull()) {
        return QVariant();
    }
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty()) {
        return QVariant();
    }
    return value;
}
