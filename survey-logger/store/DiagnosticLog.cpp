#include "DiagnosticLog.h"

#include "AppIdentity.h"
#include "SqlTransaction.h"

#include <QDateTime>
#include <QDebug>

DiagnosticLog::DiagnosticLog(const DatabaseConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection),
      m_messageText(QStringLiteral("Version ") + AppIdentity::version())
{
}

int DiagnosticLog::rankOf(const QString& priority)
{
    static const QStringList levels = {QStringLiteral("ERROR"), QStringLiteral("WARNING"),
                                       QStringLiteral("INFO"), QStringLiteral("DEBUG")};
    return static_cast<int>(levels.indexOf(priority));
}

void DiagnosticLog::logger(const QString& priority, const QString& msg)
{
    report(priority, msg, [&] { return store(priority, msg); });
}

StoreResult DiagnosticLog::loggerWithin(SqliteStatement& insert, const QString& priority,
                                        const QString& msg)
{
    StoreResult stored;
    report(priority, msg, [&] {
        insert.bindText(0, timeStamp());
        insert.bindText(1, priority);
        insert.bindText(2, msg);
        stored = insert.run();
        return stored;
    });
    return stored;
}

QString DiagnosticLog::entryInsertSql()
{
    return QStringLiteral("INSERT INTO log (ts, level, message) VALUES (?, ?, ?)");
}

QString DiagnosticLog::timeStamp()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

void DiagnosticLog::report(const QString& priority, const QString& msg,
                           const std::function<StoreResult()>& storeEntry)
{
    const int rank = rankOf(priority);
    if (rank < 0) {
        return;
    }
    if (rank <= logLevel()) {
        qDebug().noquote() << priority + QStringLiteral(": ") + msg;
        // The log cannot record its own failure: it goes to the debug output only.
        const StoreResult stored = storeEntry();
        if (!stored.ok()) {
            qDebug().noquote() << QStringLiteral("ERROR error submitting log entry: ") +
                                      stored.error();
        }
        emit entryLogged(priority, msg);
    }
    if (priority == QLatin1String("INFO") && m_messageText != msg) {
        m_messageText = msg;
        emit messageTextChanged();
    }
}

StoreResult DiagnosticLog::store(const QString& level, const QString& message)
{
    const StoreValue<QSqlDatabase> db = m_connection.open();
    if (!db.ok()) {
        return db.result();
    }
    return SqlTransaction::run(
        db.value(), [&](QSqlDatabase& handle) { return insertEntry(handle, level, message); });
}

StoreResult DiagnosticLog::insertEntry(QSqlDatabase& db, const QString& level,
                                       const QString& message)
{
    return SqlTransaction::exec(db, entryInsertSql(), {timeStamp(), level, message});
}
