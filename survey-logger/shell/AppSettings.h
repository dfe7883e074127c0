#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QSettings>

// The persisted settings of the main window, kept in the user's settings store
// under the application identity and written back on every change.
class AppSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int record READ record WRITE setRecord NOTIFY recordChanged)

public:
    // The user's settings store; tests pass an ini file of their own.
    explicit AppSettings(QObject* parent = nullptr);
    explicit AppSettings(const QString& iniFilePath, QObject* parent = nullptr);

    // Running record number of observation and track-point rows.
    int record() const;
    void setRecord(int record);

signals:
    void recordChanged();

private:
    QScopedPointer<QSettings> m_store;
};
