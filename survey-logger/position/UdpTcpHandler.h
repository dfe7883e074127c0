#pragma once

#include <QObject>

// Network GPS receiver: NMEA sentences over UDP or TCP.
// Registered for the views now; its behaviour is added with the subsystem it serves.
class UdpTcpHandler : public QObject
{
    Q_OBJECT

public:
    explicit UdpTcpHandler(QObject* parent = nullptr);
};
