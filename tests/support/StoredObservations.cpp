/*
 * Answers single-row questions on a raw SQLite handle through prepared statements, each one
 * finalized before the function returns.
 */
#include "StoredObservations.h"

#include <sqlite3.h>

QString StoredObservations::singleText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    QString text;
    // Only the first row is read; when the query yields no row, the text stays empty.
    if (sqlite3_step(statement) == SQLITE_ROW) {
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    return text;
}

bool StoredObservations::isStored(sqlite3* db, const Reported& observation)
{
    sqlite3_stmt* statement = nullptr;
    // The record column is compared through CAST, so a record stored as the text '3' still matches
    // record 3.
    sqlite3_prepare_v2(db,
                       "SELECT 1 FROM observations WHERE type = 'USER' AND date = ? AND "
                       "time = ? AND CAST(record AS INTEGER) = ?",
                       -1, &statement, nullptr);
    const QByteArray date = observation.date.toUtf8();
    const QByteArray time = observation.time.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, so the local byte arrays need not outlive the
    // binding.
    sqlite3_bind_text(statement, 1, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, time.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 3, observation.record);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}
