#include "SqlTransaction.h"

#include "SqliteStatement.h"
#include "StatementCache.h"
#include "SyncLevel.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Runs a statement of transaction control, prepared once per connection: they run
// around every observation and every read. A database held by another connection past
// the busy timeout comes back as busy, apart from other failures.
StoreResult control(QSqlDatabase& db, const QString& statement)
{
    return StatementCache::statement(SqliteStatement::handleOf(db), statement).run();
}

} // namespace

StoreResult SqlTransaction::run(QSqlDatabase db, const Work& work)
{
    // Every write but a log entry waits for the disk at its commit.
    const StoreResult durable = SyncLevel::makeDurable(SqliteStatement::handleOf(db));
    if (!durable.ok()) {
        return durable;
    }
    // The write lock is taken at the start, while the connection's busy timeout still
    // applies: a transaction that read first and wrote later would fail at once when
    // another connection wrote in between.
    return inTransaction(std::move(db), QStringLiteral("BEGIN IMMEDIATE"), work);
}

StoreResult SqlTransaction::read(QSqlDatabase db, const Work& work)
{
    return inTransaction(std::move(db), QStringLiteral("BEGIN"), work);
}

StoreResult SqlTransaction::inTransaction(QSqlDatabase db, const QString& begin, const Work& work)
{
    if (!db.isValid() || !db.isOpen()) {
        return StoreResult::failure(QStringLiteral("database is not open"));
    }
    const StoreResult begun = control(db, begin);
    if (!begun.ok()) {
        return begun;
    }
    StoreResult result = work(db);
    if (result.ok()) {
        const StoreResult committed = control(db, QStringLiteral("COMMIT"));
        if (committed.ok()) {
            return result;
        }
        result = committed;
    }
    control(db, QStringLiteral("ROLLBACK"));
    return result;
}

StoreResult SqlTransaction::exec(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        ok = query.exec();
    }
    return ok ? StoreResult() : StoreResult::failure(query.lastError().text());
}

StoreResult SqlTransaction::exec(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    return exec(query, sql, values);
}
