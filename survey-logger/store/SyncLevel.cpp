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

// Sets NORMAL (relaxed) or FULL on the handle unless it is there already.
StoreResult switchTo(sqlite3* handle, bool relaxed)
{
    const std::lock_guard<std::mutex> lock(relaxedMutex());
    // The level is already the one asked for when set membership matches it: relaxed and in the
    // set, or durable and out of it. A null handle is left alone and reports success.
    if (handle == nullptr || (relaxedHandles().count(handle) != 0) == relaxed) {
        return {};
    }
    char* error = nullptr;
    const char* pragma = relaxed ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL";
    if (sqlite3_exec(handle, pragma, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error != nullptr ? error : sqlite3_errmsg(handle));
        sqlite3_free(error);
        return StoreResult::failure(text);
    }
    if (relaxed) {
        relaxedHandles().insert(handle);
    } else {
        relaxedHandles().erase(handle);
    }
    return {};
}

} // namespace

StoreResult SyncLevel::relax(sqlite3* handle)
{
    return switchTo(handle, true);
}

StoreResult SyncLevel::makeDurable(sqlite3* handle)
{
    return switchTo(handle, false);
}

void SyncLevel::forget(sqlite3* handle)
{
    const std::lock_guard<std::mutex> lock(relaxedMutex());
    relaxedHandles().erase(handle);
}
