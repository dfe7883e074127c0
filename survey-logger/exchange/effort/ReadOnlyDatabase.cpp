#include "ReadOnlyDatabase.h"

#include <sqlite3.h>

ReadOnlyDatabase::ReadOnlyDatabase(const QString& file)
{
    // One thread uses it at a time: SQLite need not lock the connection on every call.
    m_opened = sqlite3_open_v2(file.toUtf8().constData(), &m_handle,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
    if (m_opened) {
        sqlite3_busy_timeout(m_handle, 5000);
    }
}

ReadOnlyDatabase::~ReadOnlyDatabase()
{
    sqlite3_close_v2(m_handle);
}
