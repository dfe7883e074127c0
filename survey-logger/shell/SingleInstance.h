#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second Pelagrin of the same user from writing the same database: the
// first program holds a lock file in the data folder for as long as it runs. A lock
// left by a program that has ended (a crash, a power cut) is taken over.
class SingleInstance
{
public:
    // The lock file in the given folder; by default the folder of the database.
    explicit SingleInstance(const QString& dataFolder = defaultDataFolder());

    static QString defaultDataFolder();
    static QString alreadyRunningMessage()
    {
        return QStringLiteral("Pelagrin is already running: this second start ends, so "
                              "that only one program writes the observations.");
    }

    // True when this program now holds the lock; false when another one holds it or
    // the folder cannot hold a lock file (error() says which).
    bool acquire();
    QString error() const { return m_error; }
    QString lockFilePath() const { return m_lockFilePath; }

private:
    QString m_lockFilePath;
    QLockFile m_lock;
    QString m_error;
};
