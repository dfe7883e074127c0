#pragma once

#include "LocalStorageLocation.h"
#include "StoreValue.h"

#include <QSqlDatabase>
#include <QString>

// Opens the observation database. Every caller asks afresh; all of them share one
// SQLite connection per database file. Commits are durable (synchronous FULL); a
// write waits up to busyTimeoutMs() for another connection to release the database.
class DatabaseConnection
{
public:
    enum class JournalMode
    {
        Delete,
        Wal
    };

    static QString databaseName() { return QStringLiteral("Pelagrin"); }
    static QString description() { return QStringLiteral("Pelagrin db"); }
    static qint64 estimatedSize() { return 64LL * 1024 * 1024; }
    static int busyTimeoutMs() { return 5000; }

    explicit DatabaseConnection(const QString& offlineStoragePath,
                                JournalMode journalMode = JournalMode::Wal);
    // A connection to an existing database file named by its path (a copy of a
    // cruise's database, say); opening fails when there is no such file.
    static DatabaseConnection ofFile(const QString& sqliteFilePath);
    // The same, opened read-only: nothing is written to the file (no journal mode is set,
    // a write fails). For runs that only read a database (see DatabaseFileCheck).
    static DatabaseConnection ofFileForReading(const QString& sqliteFilePath);

    // The database file.
    QString filePath() const;

    // The open connection, or the reason it could not be opened.
    StoreValue<QSqlDatabase> open() const;
    // Closes and forgets the shared connection (the next open starts afresh).
    void close() const;

    const LocalStorageLocation& location() const { return m_location; }
    bool isWal() const { return m_journalMode == JournalMode::Wal; }
    bool isReadOnly() const { return m_readOnly; }

private:
    StoreResult applyPragmas(QSqlDatabase& db) const;

    LocalStorageLocation m_location;
    QString m_explicitFile; // empty: the file Local Storage would use
    JournalMode m_journalMode;
    bool m_readOnly = false;
    QString m_connectionName;
};
