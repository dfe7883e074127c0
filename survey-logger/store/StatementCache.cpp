#include "StatementCache.h"

#include <map>
#include <memory>
#include <mutex>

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

} // namespace

SqliteStatement& StatementCache::statement(sqlite3* handle, const QString& sql)
{
    const std::lock_guard<std::mutex> lock(cacheMutex());
    static thread_local std::unique_ptr<SqliteStatement> failed;
    Statements& statements = cache()[handle];
    const auto found = statements.find(sql);
    if (found != statements.end()) {
        return *found->second;
    }
    auto prepared = std::make_unique<SqliteStatement>(handle, sql);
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
