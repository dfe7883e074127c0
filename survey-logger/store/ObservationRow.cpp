/*
 * Collects one row's values for a write: set() maps each name to its table position, and a slot
 * list of that length points into parallel name and value lists kept in setting order, so
 * columns() and values() line up for binding.
 */
#include "ObservationRow.h"

#include "ObservationSchema.h"

namespace {

// The column's place in the table (the fix's quality columns after the others); -1 for a
// name that is no column.
qsizetype tableIndexOf(const QString& column)
{
    // Table columns give their offset in columns(); the fix columns follow at 40 plus their own
    // index, so fix_hdop is 41.
    const ObservationSchema::Column* found = ObservationSchema::column(column);
    if (found != nullptr) {
        return found - ObservationSchema::columns().constData();
    }
    static const QStringList fixNames = ObservationSchema::fixColumnNames();
    const qsizetype fix = fixNames.indexOf(column);
    return fix < 0 ? -1 : ObservationSchema::columns().size() + fix;
}

} // namespace

bool ObservationRow::set(const QString& column, const QVariant& value)
{
    const qsizetype index = tableIndexOf(column);
    if (index < 0) {
        return false;
    }
    const QVariant stored = storedValue(value);
    qsizetype& slot = slotAt(index);
    // Setting a column a second time overwrites its value and keeps the place it was first given.
    if (slot >= 0) {
        m_values[slot] = stored;
    } else {
        slot = m_columns.size();
        m_columns << column;
        m_values << stored;
    }
    return true;
}

QVariant ObservationRow::value(const QString& column) const
{
    const qsizetype index = tableIndexOf(column);
    // A row with nothing set has no slot list yet, so every read on it yields an invalid QVariant.
    const qsizetype slot = index < 0 || m_slots.isEmpty() ? -1 : m_slots.at(index);
    return slot >= 0 ? m_values.at(slot) : QVariant();
}

qsizetype& ObservationRow::slotAt(qsizetype tableIndex)
{
    if (m_slots.isEmpty()) { // room for a whole row at once
        const qsizetype count =
            ObservationSchema::columns().size() + ObservationSchema::fixColumns().size();
        m_slots.fill(-1, count);
        m_columns.reserve(count);
        m_values.reserve(count);
    }
    return m_slots[tableIndex];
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
