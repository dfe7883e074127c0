#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

class AppSettings;
class SerialPortManager;

// The serial-GPS panel of the Settings dialog over the window's port manager: the
// status text, the port drop-down (its entries and which one is shown), choosing a
// port, a search for the GPS port ("Scan Ports") and a fresh port list ("Refresh
// Ports"). The choice is kept as the setting `selectedSerialPort`.
class SerialPortPanel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(SerialPortManager* manager READ manager WRITE setManager NOTIFY managerChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QStringList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)

public:
    explicit SerialPortPanel(AppSettings& settings, QObject* parent = nullptr);

    // A drop-down entry less a trailing " (...)" part: the port's name.
    static QString portNameOf(const QString& entry);

    SerialPortManager* manager() const;
    void setManager(SerialPortManager* manager);
    QString statusText() const { return m_statusText; }
    QStringList entries() const { return m_entries; }
    int currentIndex() const { return m_currentIndex; }
    bool searching() const { return m_searching; }

    // The observer chose the entry at index: it becomes the port read.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void scan();
    Q_INVOKABLE void refresh();

signals:
    void managerChanged();
    void statusTextChanged();
    void entriesChanged();
    void currentIndexChanged();
    void searchingChanged();

private:
    void followPortChange();
    void stopSearching();
    void setStatusText(const QString& text);
    void setCurrentIndex(int index);

    AppSettings& m_settings;
    QPointer<SerialPortManager> m_manager;
    QList<QMetaObject::Connection> m_connections;
    QString m_statusText = QStringLiteral("Not Connected");
    QStringList m_entries;
    int m_currentIndex = 0;
    bool m_searching = false;
};
