#include "SyncLevel.h"

#include <mutex>
#include <QString>
#include <set>
#include <sqlite3.h>

namespace {

std::mutex& relaxedMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The connections now at NORMAL.
std::set<sqlite3*>& relaxedHandles()
{
    static std::set<sqlite3*> handles;
    return handles;
}

StoreResult setLevel(sqlite3* handle, const char* pragma)
{
    char* error = nullptr;
    if (sqlite3_exec(handle, pragma, nullptr, nullptr, &error) == SQLITE_OK) {
        return {};
    }
    const QString text = QString::fromUtf8(error != nullptr ? error : sqlite3_errmsg(handle));
    sqlite3_free(error);
    return StoreResult::failure(text);
}

} // namespace

StoreResult SyncLevel::relax(sqlite3* handle)
{
    const std::lock_guard<std::mutex> lock(relaxedMutex());
    if (handle == nullptr || relaxedHandles().count(handle) != 0) {
        return {};
    }
    const StoreResult set = setLevel(handle, "PRAGMA synchronous = NORMAL");
    if (set.ok()) {
        relaxedHandles().insert(handle);
    }
    return set;
}

StoreResult SyncLevel::makeDurable(sqlite3* handle)
{
    const std::lock_guard<std::mutex> lock(relaxedMutex());
    if (handle == nullptr || relaxedHandles().count(handle) == 0) {
        return {};
    }
    const StoreResult set = setLevel(handle, "PRAGMA synchronous = FULL");
    if (set.ok()) {
        relaxedHandles().erase(handle);
    }
    return set;
}

void SyncLevel::forget(sqlite3* handle)
{
    const std::lock_guard<std::mutex> lock(relaxedMutex());
    relaxedHandles().erase(handle);
}
