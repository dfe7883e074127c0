#pragma once

#include "NmeaLineBuffer.h"

#include "LocationHandler.h"

#include <functional>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QStringList>
#include <QTimer>

// Reads a GPS receiver that writes NMEA 0183 to a serial port (4800 baud, 8N1,
// read only) and hands every valid fix to the location relay. When no port has
// been chosen it can search the listed ports one after another for NMEA text.
class SerialPortManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList availablePorts READ getAvailablePorts NOTIFY portsChanged)
    Q_PROPERTY(QString gpsPortName READ gpsPortName NOTIFY gpsPortChanged)
    Q_PROPERTY(
        QString selectedPort READ selectedPort WRITE setSelectedPort NOTIFY selectedPortChanged)

public:
    // Lists the serial port names of the computer; tests supply their own list.
    using PortEnumerator = std::function<QStringList()>;
    static void setPortEnumerator(PortEnumerator enumerator);

    explicit SerialPortManager(QObject* parent = nullptr);

    // A port list entry less a trailing " (...)" description: the port's name.
    static QString portNameOf(const QString& entry);
    // The entry of entries (port names, each perhaps with a description) that names the
    // port name: the one whose port name is name itself; when there is none, the one that
    // names the same device by its other spelling ("/dev/ttyUSB1" for "ttyUSB1", "\\.\COM3"
    // for "COM3"); -1 when no entry names it (so "ttyUSB1" never picks "ttyUSB10").
    static int indexOfPort(const QStringList& entries, const QString& name);

    QString gpsPortName() const;
    QString selectedPort() const { return m_selectedPort; }
    void setSelectedPort(const QString& port);

    // Bytes received and not yet read as lines: bounded, whatever the device sends.
    qsizetype heldBytes() const;

    Q_INVOKABLE bool open(QString name);
    Q_INVOKABLE void close();
    Q_INVOKABLE void isGPSPort(int index);

signals:
    void sendLocation(LocationHandler::Location location);
    void selectedPortChanged();
    void GPSPortFound(QString port);
    void portsChanged();
    void gpsPortChanged();
    void stopSearching();
    void checkGPSComplete();

public slots:
    void findGPSPorts();
    QStringList getAvailablePorts() const { return m_ports; }
    void gpsPortSet(QString port);
    void setAvailablePorts();
    void processNextPort();
    void handlePortTestTimeout();

private slots:
    void readSerialData();
    void handleSerialError(QSerialPort::SerialPortError error);
    void handlePortTestData();

private:
    bool openPort(const QString& name);
    void reportOpenFailure(const QString& name);
    void reportSerialError(QSerialPort::SerialPortError error);
    void endPortTest();
    static void applyLineSettings(QSerialPort& port);
    static bool startsLikeNmea(const QByteArray& line);
    static QString deviceName(const QString& name);

    QSerialPort* m_mainPort;
    NmeaLineBuffer m_lineBuffer;
    QStringList m_ports;
    int m_portIndex = 0;
    QPointer<QSerialPort> m_testPort;
    QTimer m_testTimer;
    QMetaObject::Connection m_testConnection;
    QString m_selectedPort;
};
