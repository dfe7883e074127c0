#include "SqlTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

QString SqlTransaction::run(QSqlDatabase db, const Work& work)
{
    if (!db.isValid() || !db.isOpen()) {
        return QStringLiteral("database is not open");
    }
    if (!db.transaction()) {
        return db.lastError().text();
    }
    QString error;
    if (work(db, &error) && db.commit()) {
        return QString();
    }
    if (error.isEmpty()) {
        error = db.lastError().text();
    }
    db.rollback();
    return error.isEmpty() ? QStringLiteral("transaction failed") : error;
}

bool SqlTransaction::exec(QSqlQuery& query, const QString& sql, const QVariantList& values,
                          QString* error)
{
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        ok = query.exec();
    }
    if (!ok) {
        *error = query.lastError().text();
    }
    return ok;
}

bool SqlTransaction::exec(QSqlDatabase& db, const QString& sql, const QVariantList& values,
                          QString* error)
{
    QSqlQuery query(db);
    return exec(query, sql, values, error);
}
