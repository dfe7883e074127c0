#pragma once

#include "StoreResult.h"

struct sqlite3;

// The synchronous level of each open connection in WAL mode. Log entries are written at
// NORMAL: they do not wait for the disk, and the next durable commit carries them to it.
// Every other write transaction runs at FULL. Setting the level compiles a statement, so a
// connection is switched only when a write needs the other level: a keyed observation with
// its three log entries switches twice, not six times. A connection not switched to NORMAL
// here is at FULL, as it is opened.
class SyncLevel
{
public:
    // Before a log entry: NORMAL, unless the connection is already there.
    static StoreResult relax(sqlite3* handle);
    // Before every other write transaction: FULL again, if a log entry had relaxed it.
    static StoreResult makeDurable(sqlite3* handle);
    // The connection is closing: a later one at the same address starts at FULL.
    static void forget(sqlite3* handle);
};
