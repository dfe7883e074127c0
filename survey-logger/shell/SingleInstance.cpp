/*
 * Guards against two running copies with a QLockFile in the data folder: acquire() makes the
 * folder, tries the lock once without waiting, and leaves in error() why it failed.
 */
#include "SingleInstance.h"

#include "store/LocalStorageLocation.h"

#include <QDir>
#include <QFileInfo>

// m_lock is built from m_lockFilePath, which works only because that member is declared before it
// in the header.
SingleInstance::SingleInstance(const QString& dataFolder)
    : m_lockFilePath(QDir(dataFolder).filePath(QStringLiteral("Pelagrin.lock"))),
      m_lock(m_lockFilePath)
{
    // A running program's lock never ages: a survey runs for days.
    m_lock.setStaleLockTime(0);
}

QString SingleInstance::defaultDataFolder()
{
    return LocalStorageLocation::defaultOfflineStoragePath();
}

bool SingleInstance::acquire()
{
    if (!QDir().mkpath(QFileInfo(m_lockFilePath).absolutePath())) {
        m_error = QStringLiteral("cannot make the folder of ") + m_lockFilePath;
        return false;
    }
    if (m_lock.tryLock(0)) {
        return true;
    }
    m_error = m_lock.error() == QLockFile::LockFailedError
                  ? alreadyRunningMessage()
                  : QStringLiteral("cannot write the lock file ") + m_lockFilePath;
    return false;
}
