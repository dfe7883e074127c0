#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// One read transaction held open across a burst of look-ups on an SQLite connection, so
// that the look-ups share one shared lock instead of taking and dropping it each (the
// lock calls cost more than reading a small row). The transaction ends at most `limit`
// after it began: at the next look-up past that, or from a thread of its own when no
// look-up comes. A program writing the file (PelagrinPrep) thus waits at most that long
// for the reader to let go of a rollback-journal file when it commits; while it waits it
// holds SQLite's pending lock, which keeps new bursts from starting, so it is never
// starved. The connection is used only under the given mutex.
class SqliteReadBurst
{
public:
    SqliteReadBurst(sqlite3* db, std::mutex& mutex, std::chrono::milliseconds limit);
    ~SqliteReadBurst();
    SqliteReadBurst(const SqliteReadBurst&) = delete;
    SqliteReadBurst& operator=(const SqliteReadBurst&) = delete;

    // With the mutex held, before a look-up: opens the transaction when none is open.
    void enter();
    // With the mutex held, after a look-up: ends the transaction once past the limit.
    void leave();
    // With the mutex held: ends the transaction now (a look-up failed, or the file is
    // read another way).
    void end();
    bool isOpen() const { return m_open; }

private:
    void endWhenDue();

    sqlite3* m_db;
    std::mutex& m_mutex;
    const std::chrono::milliseconds m_limit;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_began;
    bool m_open = false;
    bool m_stopping = false;
    std::thread m_closer;
};
