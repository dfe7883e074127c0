/*
 * Keeps prepared statements for each raw connection handle, keyed by their SQL text, in one
 * process-wide map guarded by a mutex. statement() prepares on a miss and returns a reference that
 * stays valid, since map nodes never move. Those statements are finalized by release() or at the
 * application's end.
 */
#include "StatementCache.h"

#include <map>
#include <memory>
#include <mutex>
#include <QCoreApplication>

namespace {

using Statements = std::map<QString, std::unique_ptr<SqliteStatement>>;

std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<sqlite3*, Statements>& cache()
{
    static std::map<sqlite3*, Statements> statements;
    return statements;
}

// At the application's end, before the connections close: a connection with statements
// still open would not close, and its write-ahead log would stay beside the database.
void releaseAll()
{
    const std::lock_guard<std::mutex> lock(cacheMutex());
    cache().clear();
}

} // namespace

SqliteStatement& StatementCache::statement(sqlite3* handle, const QString& sql)
{
    // The exit routine is registered once, on the first call.
    static const bool releasedAtExit = [] {
        qAddPostRoutine(releaseAll);
        return true;
    }();
    Q_UNUSED(releasedAtExit);
    const std::lock_guard<std::mutex> lock(cacheMutex());
    static thread_local std::unique_ptr<SqliteStatement> failed;
    Statements& statements = cache()[handle];
    const auto found = statements.find(sql);
    if (found != statements.end()) {
        return *found->second;
    }
    auto prepared = std::make_unique<SqliteStatement>(handle, sql);
    // A statement that failed to prepare goes to a per-thread slot instead, so its error() can be
    // read until the next failure on that thread replaces it.
    if (!prepared->ok() || handle == nullptr) {
        failed = std::move(prepared);
        return *failed;
    }
    return *statements.emplace(sql, std::move(prepared)).first->second;
}

void StatementCache::release(sqlite3* handle)
{
    const std::lock_guard<std::mutex> lock(cacheMutex());
    cache().erase(handle);
}
