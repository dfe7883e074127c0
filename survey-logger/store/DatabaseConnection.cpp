#include "DatabaseConnection.h"

#include "SqliteStatement.h"
#include "StatementCache.h"
#include "SyncLevel.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

DatabaseConnection::DatabaseConnection(const QString& offlineStoragePath, JournalMode journalMode)
    : m_location(offlineStoragePath, databaseName()), m_journalMode(journalMode),
      m_connectionName(QStringLiteral("pelagrin:") + m_location.sqliteFilePath())
{
}

DatabaseConnection DatabaseConnection::ofFile(const QString& sqliteFilePath)
{
    // The empty storage path still builds m_location, but filePath() prefers m_explicitFile once
    // it is set.
    DatabaseConnection connection(QString(), JournalMode::Wal);
    connection.m_explicitFile = sqliteFilePath;
    connection.m_connectionName = QStringLiteral("pelagrin:") + sqliteFilePath;
    return connection;
}

DatabaseConnection DatabaseConnection::ofFileForReading(const QString& sqliteFilePath)
{
    DatabaseConnection connection = ofFile(sqliteFilePath);
    connection.m_readOnly = true;
    // A separate prefix keeps a read-only connection apart from a writable one on the same file,
    // since their connect options differ: "/a.db" gives "pelagrin-read:/a.db" rather than
    // "pelagrin:/a.db".
    connection.m_connectionName = QStringLiteral("pelagrin-read:") + sqliteFilePath;
    return connection;
}

QString DatabaseConnection::filePath() const
{
    return m_explicitFile.isEmpty() ? m_location.sqliteFilePath() : m_explicitFile;
}

StoreValue<QSqlDatabase> DatabaseConnection::open() const
{
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            return db;
        }
    }
    // SQLite creates a missing file on a writable open, so an explicit file must already exist.
    if (!m_explicitFile.isEmpty()) {
        if (!QFileInfo(m_explicitFile).isFile()) {
            return StoreResult::failure(QStringLiteral("there is no database file ") +
                                        m_explicitFile);
        }
    } else {
        const StoreResult prepared = m_location.prepareForOpen(description(), estimatedSize());
        if (!prepared.ok()) {
            return prepared;
        }
    }
    // A name that is still registered but closed is reused rather than added a second time.
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(filePath());
    db.setConnectOptions(m_readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
    if (!db.open()) {
        return StoreResult::failure(db.lastError().text());
    }
    const StoreResult pragmas = applyPragmas(db);
    if (!pragmas.ok()) {
        db.close();
        return pragmas;
    }
    return db;
}

StoreResult DatabaseConnection::applyPragmas(QSqlDatabase& db) const
{
    if (m_readOnly) {
        // The journal mode is the file's: setting it would write to the file.
        QSqlQuery query(db);
        return query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeoutMs()))
                   ? StoreResult()
                   : StoreResult::failure(query.lastError().text());
    }
    const char* journal = m_journalMode == JournalMode::Wal ? "PRAGMA journal_mode = WAL"
                                                            : "PRAGMA journal_mode = DELETE";
    const QString busyTimeout = QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeoutMs());
    for (const QString& pragma :
         {QString::fromLatin1(journal), QStringLiteral("PRAGMA synchronous = FULL"), busyTimeout}) {
        QSqlQuery query(db);
        if (!query.exec(pragma)) {
            return StoreResult::failure(query.lastError().text());
        }
    }
    return {};
}

void DatabaseConnection::close() const
{
    if (!QSqlDatabase::contains(m_connectionName)) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        // The handle is read and its cached state released while the connection is still open,
        // before close() ends the handle.
        StatementCache::release(SqliteStatement::handleOf(db));
        SyncLevel::forget(SqliteStatement::handleOf(db));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}
