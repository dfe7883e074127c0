#pragma once

#include <QObject>

// Serial GPS receiver: finds, opens and reads an NMEA receiver on a serial port.
// Registered for the views now; its behaviour is added with the subsystem it serves.
class SerialPortManager : public QObject
{
    Q_OBJECT

public:
    explicit SerialPortManager(QObject* parent = nullptr);
};
