#include "DiagnosticLog.h"

#include "AppIdentity.h"
#include "StatementCache.h"
#include "SyncLevel.h"

#include <cstdio>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <sqlite3.h>

DiagnosticLog::DiagnosticLog(const DatabaseConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection),
      m_messageText(QStringLiteral("Version ") + AppIdentity::version())
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryIntervalMs());
    connect(&m_retry, &QTimer::timeout, this, [this] {
        const StoreResult written = writePending();
        if (!written.ok()) {
            qDebug().noquote() << QStringLiteral("ERROR error submitting log entry: ") +
                                      written.error();
        }
    });
}

DiagnosticLog::~DiagnosticLog()
{
    QElapsedTimer waited;
    waited.start();
    while (!m_pending.isEmpty() && waited.elapsed() < DatabaseConnection::busyTimeoutMs()) {
        writePending();
        if (!m_pending.isEmpty()) {
            QThread::msleep(retryIntervalMs() / 4);
        }
    }
    for (const Entry& entry : std::as_const(m_pending)) {
        qDebug().noquote() << QStringLiteral("ERROR log entry not stored, the database is held: ") +
                                  entry.level + QStringLiteral(": ") + entry.message;
    }
}

int DiagnosticLog::rankOf(const QString& priority)
{
    static const QStringList levels = {QStringLiteral("ERROR"), QStringLiteral("WARNING"),
                                       QStringLiteral("INFO"), QStringLiteral("DEBUG")};
    return static_cast<int>(levels.indexOf(priority));
}

void DiagnosticLog::logger(const QString& priority, const QString& msg)
{
    report(priority, msg, [&] {
        m_pending.append({timeStamp(), priority, msg});
        return writePending();
    });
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
    // Qt::ISODateWithMs in UTC (yyyy-MM-ddTHH:mm:ss.zzzZ), written out directly: every
    // entry takes one, three of them on each keyed observation.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDate date = now.date();
    const QTime time = now.time();
    if (date.year() < 1 || date.year() > 9999) {
        return now.toString(Qt::ISODateWithMs);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year(),
                  date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec());
    return QString::fromLatin1(text);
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
    show(priority, msg);
}

void DiagnosticLog::show(const QString& priority, const QString& msg)
{
    if (priority == QLatin1String("DEBUG") ||
        (m_messageText == msg && m_messageLevel == priority)) {
        return;
    }
    m_messageText = msg;
    m_messageLevel = priority;
    emit messageTextChanged();
}

StoreResult DiagnosticLog::writePending()
{
    if (m_pending.isEmpty()) {
        return {};
    }
    if (m_connection.isReadOnly()) {
        m_pending.clear(); // a database only read keeps no entries: the debug output has them
        return {};
    }
    const StoreValue<QSqlDatabase> db = m_connection.open();
    if (!db.ok()) {
        m_pending.clear(); // nothing to wait for: the entries reach the debug output only
        return db.result();
    }
    QSqlDatabase handle = db.value();
    StoreResult failed;
    while (!m_pending.isEmpty()) {
        const StoreResult written = writeEntry(handle, m_pending.first());
        if (written.isBusy()) {
            m_retry.start();
            return {}; // held, not lost
        }
        m_pending.removeFirst();
        if (!written.ok()) {
            failed = written;
        }
    }
    return failed;
}

StoreResult DiagnosticLog::writeEntry(QSqlDatabase& db, const Entry& entry) const
{
    sqlite3* handle = SqliteStatement::handleOf(db);
    if (handle == nullptr) {
        return StoreResult::failure(QStringLiteral("database is not open"));
    }
    if (!sqlite3_get_autocommit(handle)) {
        // A transaction of the program's own is open on the shared connection: the entry
        // must not go or stay with it, so it waits until that transaction has ended.
        return StoreResult::busy(QStringLiteral("a transaction is open"));
    }
    // The entry does not hold up the window: no wait for another connection's lock and,
    // in WAL mode, no wait for the disk (the connection stays at NORMAL until the next
    // write transaction makes it durable again; should it not switch, the entry is
    // written at FULL, only slower).
    sqlite3_busy_timeout(handle, 0);
    if (m_connection.isWal()) {
        SyncLevel::relax(handle);
    }
    SqliteStatement& insert = StatementCache::statement(handle, entryInsertSql());
    StoreResult written = StoreResult::failure(insert.error());
    if (insert.ok()) {
        insert.bindText(0, entry.timeStamp);
        insert.bindText(1, entry.level);
        insert.bindText(2, entry.message);
        written = insert.run();
    }
    sqlite3_busy_timeout(handle, DatabaseConnection::busyTimeoutMs());
    return written;
}
