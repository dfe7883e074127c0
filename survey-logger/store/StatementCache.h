#pragma once

#include "SqliteStatement.h"

#include <QString>

struct sqlite3;

// Statements that run on every key (the observation insert, its free-second check, the
// log entry) prepared once per connection and kept until the connection is closed:
// preparing a 40-column insert costs more than running it.
class StatementCache
{
public:
    // The statement for sql on the handle, ready to bind and run; prepared on first
    // use. A statement that fails to prepare is not kept (its error() says why).
    static SqliteStatement& statement(sqlite3* handle, const QString& sql);
    // Finalizes every statement kept for the handle; called before it closes.
    static void release(sqlite3* handle);
};
