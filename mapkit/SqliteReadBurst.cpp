#include "SqliteReadBurst.h"

#include <sqlite3.h>

SqliteReadBurst::SqliteReadBurst(sqlite3* db, std::mutex& mutex, std::chrono::milliseconds limit)
    : m_db(db), m_mutex(mutex), m_limit(limit), m_closer([this] { endWhenDue(); })
{
}

SqliteReadBurst::~SqliteReadBurst()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        end();
    }
    m_wake.notify_one();
    m_closer.join();
}

void SqliteReadBurst::enter()
{
    if (m_open) {
        return;
    }
    // A deferred transaction: the shared lock is taken by the first read, so a file
    // being committed to makes that read busy, not this statement.
    m_open = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    m_began = std::chrono::steady_clock::now();
    m_wake.notify_one();
}

void SqliteReadBurst::leave()
{
    if (m_open && std::chrono::steady_clock::now() - m_began >= m_limit) {
        end();
    }
}

void SqliteReadBurst::end()
{
    if (!m_open) {
        return;
    }
    m_open = false;
    if (!sqlite3_get_autocommit(m_db)) {
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }
}

// The closer: sleeps while no transaction is open, and ends one that outlives its limit.
void SqliteReadBurst::endWhenDue()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (!m_open) {
            m_wake.wait(lock);
            continue;
        }
        const auto began = m_began;
        m_wake.wait_until(lock, began + m_limit);
        if (m_open && m_began == began && std::chrono::steady_clock::now() >= began + m_limit) {
            end();
        }
    }
}
