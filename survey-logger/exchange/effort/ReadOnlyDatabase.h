#pragma once

#include <QString>

struct sqlite3;

// A connection of its own to a database file that never writes, for the exports and
// checks that read beside the window: it waits up to five seconds for a writer, and is
// closed with the object. One thread at a time may use it.
class ReadOnlyDatabase
{
public:
    explicit ReadOnlyDatabase(const QString& file);
    ~ReadOnlyDatabase();
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

    bool ok() const { return m_opened; }
    sqlite3* handle() const { return m_handle; }

private:
    sqlite3* m_handle = nullptr;
    bool m_opened = false;
};
