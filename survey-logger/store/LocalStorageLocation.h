#pragma once

#include "StoreResult.h"

#include <QString>

// Where the observation database lies: the place Qt Quick Local Storage gives a
// database of the name "Pelagrin", so that a database written by a release that
// went through Local Storage is found again. Below the engine's offline storage
// folder: "Databases/", the MD5 hex digest of the name, ".sqlite", with an ".ini"
// companion file describing it.
class LocalStorageLocation
{
public:
    LocalStorageLocation(const QString& offlineStoragePath, const QString& databaseName);

    // The offline storage folder the user-interface engine uses by default for the
    // application identity in force: "QML/OfflineStorage" below the application's
    // data folder. Programs without an engine find the database through it.
    static QString defaultOfflineStoragePath();

    QString databasesFolder() const;
    QString sqliteFilePath() const;
    QString iniFilePath() const;
    QString databaseId() const { return m_databaseId; }

    // Creates the folder and, when the database file does not exist yet, writes the
    // companion file the way Local Storage does for a new database.
    StoreResult prepareForOpen(const QString& description, qint64 estimatedSize) const;

private:
    QString basePath() const;

    QString m_offlineStoragePath;
    QString m_databaseName;
    QString m_databaseId;
};
