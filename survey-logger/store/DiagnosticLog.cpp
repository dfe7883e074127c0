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
    const int rank = rankOf(priority);
    if (rank < 0) {
        return;
    }
    if (rank <= logLevel()) {
        qDebug().noquote() << priority + QStringLiteral(": ") + msg;
        store(priority, msg);
        emit entryLogged(priority, msg);
    }
    if (priority == QLatin1String("INFO") && m_messageText != msg) {
        m_messageText = msg;
        emit messageTextChanged();
    }
}

void DiagnosticLog::store(const QString& level, const QString& message)
{
    const QString ts = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QString error;
    QSqlDatabase db = m_connection.open(&error);
    if (error.isEmpty()) {
        error = SqlTransaction::run(db, [&](QSqlDatabase& handle, QString* failure) {
            return SqlTransaction::exec(
                handle, QStringLiteral("INSERT INTO log (ts, level, message) VALUES (?, ?, ?)"),
                {ts, level, message}, failure);
        });
    }
    if (!error.isEmpty()) {
        qDebug().noquote() << QStringLiteral("ERROR error submitting log entry: ") + error;
    }
}
