/*
 * Builds the SELECT items for the fix quality columns from the columns the observations table
 * reports.
 */
#include "StoredFixColumns.h"

#include "store/ObservationSchema.h"
#include "store/SqliteStatement.h"

QStringList StoredFixColumns::selectItems(sqlite3* handle)
{
    QStringList present;
    SqliteStatement columns(handle, QStringLiteral("PRAGMA table_info(observations)"));
    while (columns.ok() && columns.next()) {
        present << QString::fromUtf8(columns.utf8(1));
    }
    QStringList items;
    for (const QString& name : ObservationSchema::fixColumnNames()) {
        // Names from the fixed column list, never from the file.
        items << (present.contains(name) ? name : QStringLiteral("NULL AS ") + name);
    }
    return items;
}
