/*
 * Derives where a named database and its ini companion lie below an offline storage folder, named
 * by the MD5 hex digest of the database name, and creates the folder and companion before a first
 * open. Every path is built from basePath, so the sqlite and ini files always share one stem.
 */
#include "LocalStorageLocation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

LocalStorageLocation::LocalStorageLocation(const QString& offlineStoragePath,
                                           const QString& databaseName)
    : m_offlineStoragePath(offlineStoragePath), m_databaseName(databaseName),
      m_databaseId(QString::fromLatin1(
          QCryptographicHash::hash(databaseName.toUtf8(), QCryptographicHash::Md5).toHex()))
{
}

QString LocalStorageLocation::defaultOfflineStoragePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/QML/OfflineStorage");
}

QString LocalStorageLocation::databasesFolder() const
{
    return m_offlineStoragePath + QStringLiteral("/Databases");
}

QString LocalStorageLocation::basePath() const
{
    return databasesFolder() + QLatin1Char('/') + m_databaseId;
}

QString LocalStorageLocation::sqliteFilePath() const
{
    return basePath() + QStringLiteral(".sqlite");
}

QString LocalStorageLocation::iniFilePath() const
{
    return basePath() + QStringLiteral(".ini");
}

StoreResult LocalStorageLocation::prepareForOpen(const QString& description,
                                                 qint64 estimatedSize) const
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(databasesFolder())) {
        return StoreResult::failure(QStringLiteral("cannot create the folder ") +
                                    databasesFolder());
    }
    // An existing database keeps whatever companion file it has; nothing is rewritten.
    if (QFile::exists(sqliteFilePath())) {
        return {};
    }
    QSettings ini(iniFilePath(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Name"), m_databaseName);
    // Version is written empty.
    ini.setValue(QStringLiteral("Version"), QString());
    ini.setValue(QStringLiteral("Description"), description);
    ini.setValue(QStringLiteral("EstimatedSize"), estimatedSize);
    ini.setValue(QStringLiteral("Driver"), QStringLiteral("QSQLITE"));
    // sync writes the settings now, so status reports whether the write worked before success is
    // returned.
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        return StoreResult::failure(QStringLiteral("cannot write ") + iniFilePath());
    }
    return {};
}
