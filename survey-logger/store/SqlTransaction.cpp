#include "SqlTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

StoreResult SqlTransaction::run(QSqlDatabase db, const Work& work)
{
    if (!db.isValid() || !db.isOpen()) {
        return StoreResult::failure(QStringLiteral("database is not open"));
    }
    if (!db.transaction()) {
        return StoreResult::failure(db.lastError().text());
    }
    StoreResult result = work(db);
    if (result.ok()) {
        if (db.commit()) {
            return result;
        }
        const QString text = db.lastError().text();
        result = StoreResult::failure(text.isEmpty() ? QStringLiteral("transaction failed") : text);
    }
    db.rollback();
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
