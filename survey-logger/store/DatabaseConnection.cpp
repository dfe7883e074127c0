#include "DatabaseConnection.h"

#include <QSqlError>
#include <QSqlQuery>

DatabaseConnection::DatabaseConnection(const QString& offlineStoragePath, JournalMode journalMode)
    : m_location(offlineStoragePath, databaseName()), m_journalMode(journalMode),
      m_connectionName(QStringLiteral("pelagrin:") + m_location.sqliteFilePath())
{
}

QSqlDatabase DatabaseConnection::open(QString* error) const
{
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            return db;
        }
    }
    if (!m_location.prepareForOpen(description(), estimatedSize(), error)) {
        return {};
    }
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_location.sqliteFilePath());
    if (!db.open()) {
        *error = db.lastError().text();
        return {};
    }
    if (!applyPragmas(db, error)) {
        db.close();
        return {};
    }
    return db;
}

bool DatabaseConnection::applyPragmas(QSqlDatabase& db, QString* error) const
{
    const char* journal = m_journalMode == JournalMode::Wal ? "PRAGMA journal_mode = WAL"
                                                            : "PRAGMA journal_mode = DELETE";
    for (const char* pragma : {journal, "PRAGMA synchronous = FULL"}) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(pragma))) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

void DatabaseConnection::close() const
{
    if (!QSqlDatabase::contains(m_connectionName)) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}
