#pragma once

#include "DatabaseConnection.h"
#include "SqliteStatement.h"

#include <functional>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

// The diagnostic log of the program's logic. Every entry at or below the threshold
// goes to the debug output and to the `log` table, each entry in its own
// transaction; INFO entries also become the status text that the main window's
// footer shows.
class DiagnosticLog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString messageText READ messageText NOTIFY messageTextChanged)
    Q_PROPERTY(int logLevel READ logLevel CONSTANT)

public:
    explicit DiagnosticLog(const DatabaseConnection& connection, QObject* parent = nullptr);

    // Rank of a level name (ERROR 0, WARNING 1, INFO 2, DEBUG 3); -1 for any other text.
    static int rankOf(const QString& priority);

    QString messageText() const { return m_messageText; }
    int logLevel() const { return 3; }

    // Records msg at the named level. Never fails towards the caller: a failed
    // insert only reaches the debug output. Unknown level names are ignored.
    Q_INVOKABLE void logger(const QString& priority, const QString& msg);

    // The same, for a caller that writes many entries inside a transaction it has open
    // on the database: the entry goes through insert, a statement the caller prepared
    // from entryInsertSql() on that transaction's handle, and goes or stays with the
    // transaction. Returns the insert's outcome.
    StoreResult loggerWithin(SqliteStatement& insert, const QString& priority, const QString& msg);
    static QString entryInsertSql();

signals:
    void messageTextChanged();
    // Every entry that passed the threshold, whether or not it could be stored.
    void entryLogged(const QString& level, const QString& message);

private:
    void report(const QString& priority, const QString& msg,
                const std::function<StoreResult()>& storeEntry);
    StoreResult store(const QString& level, const QString& message);
    // The entry's time stamp: UTC, ISO 8601 with milliseconds.
    static QString timeStamp();
    static StoreResult insertEntry(QSqlDatabase& db, const QString& level, const QString& message);

    DatabaseConnection m_connection;
    QString m_messageText;
};
