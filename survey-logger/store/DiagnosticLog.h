#pragma once

#include "DatabaseConnection.h"
#include "SqliteStatement.h"

#include <functional>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

// The diagnostic log of the program's logic. Every entry at or below the threshold
// goes to the debug output and to the `log` table, each entry in its own commit and
// in the order logged; INFO, WARNING and ERROR entries also become the status text
// that the main window's footer shows, with their level.
//
// Entries are written without waiting for the disk (in WAL mode): the next durable
// commit of an observation makes them durable too. An entry that meets a database
// held by another connection does not wait: it stays in memory with the entries
// after it and they are written, in order, as soon as the database is free.
class DiagnosticLog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString messageText READ messageText NOTIFY messageTextChanged)
    Q_PROPERTY(QString messageLevel READ messageLevel NOTIFY messageTextChanged)
    Q_PROPERTY(int logLevel READ logLevel CONSTANT)

public:
    explicit DiagnosticLog(const DatabaseConnection& connection, QObject* parent = nullptr);
    // Entries still held are written before the log goes, waiting for the database as
    // long as a write would.
    ~DiagnosticLog() override;

    // Rank of a level name (ERROR 0, WARNING 1, INFO 2, DEBUG 3); -1 for any other text.
    static int rankOf(const QString& priority);

    QString messageText() const { return m_messageText; }
    // The level of the status text: "INFO", "WARNING" or "ERROR".
    QString messageLevel() const { return m_messageLevel; }
    int logLevel() const { return 3; }
    // Entries logged but not yet written, because the database was held.
    int pendingEntries() const { return static_cast<int>(m_pending.size()); }
    // How long held entries wait before the next try.
    static int retryIntervalMs() { return 200; }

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
    struct Entry
    {
        QString timeStamp;
        QString level;
        QString message;
    };

    void report(const QString& priority, const QString& msg,
                const std::function<StoreResult()>& storeEntry);
    void show(const QString& priority, const QString& msg);
    // Writes the held entries, oldest first, until one meets a held database.
    StoreResult writePending();
    StoreResult writeEntry(QSqlDatabase& db, const Entry& entry) const;
    // The entry's time stamp: UTC, ISO 8601 with milliseconds.
    static QString timeStamp();

    DatabaseConnection m_connection;
    QString m_messageText;
    QString m_messageLevel = QStringLiteral("INFO");
    QList<Entry> m_pending;
    QTimer m_retry;
};
