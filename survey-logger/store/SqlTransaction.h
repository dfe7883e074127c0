#pragma once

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
    using Work = std::function<bool(QSqlDatabase& db, QString* error)>;

    // Runs the work in a transaction; returns the error text, empty on success.
    static QString run(QSqlDatabase db, const Work& work);

    // Prepares and runs one statement with positional bound values; the query keeps
    // its result set for the caller.
    static bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values,
                     QString* error);
    // The same, for a statement whose result is not needed.
    static bool exec(QSqlDatabase& db, const QString& sql, const QVariantList& values,
                     QString* error);
};
