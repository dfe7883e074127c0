#pragma once

#include "StoreResult.h"

#include <functional>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QSqlQuery;

// One database operation in one transaction: the work either commits as a whole
// or is rolled back. Statements take their values as bound parameters only.
class SqlTransaction
{
public:
    using Work = std::function<StoreResult(QSqlDatabase& db)>;

    // Runs the work in a transaction that writes; a failed work or commit rolls it back.
    // The write lock is taken first, waiting for another writer up to the busy timeout.
    static StoreResult run(QSqlDatabase db, const Work& work);
    // Runs work that only reads, on one snapshot of the database; it takes no write lock,
    // so writers are not held up however long it reads.
    static StoreResult read(QSqlDatabase db, const Work& work);

    // Prepares and runs one statement with positional bound values; the query keeps
    // its result set for the caller.
    static StoreResult exec(QSqlQuery& query, const QString& sql, const QVariantList& values);
    // The same, for a statement whose result is not needed.
    static StoreResult exec(QSqlDatabase& db, const QString& sql, const QVariantList& values);

private:
    static StoreResult inTransaction(QSqlDatabase db, const QString& begin, const Work& work);
};
