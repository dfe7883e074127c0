#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

class QSerialPort;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// Where the replayed sentences go: a UDP address, the clients of a TCP server,
// and/or a serial device (a real port or a pseudo-terminal).
class ReplaySink : public QObject
{
    Q_OBJECT

public:
    explicit ReplaySink(QObject* parent = nullptr);

    // A multicast group is sent to with loopback on (receivers on this computer hear it),
    // one hop, through the named interface (the system's choice when empty).
    bool addUdpTarget(const QHostAddress& address, quint16 port, const QString& interfaceName,
                      QString* error);
    bool listenTcp(quint16 port, QString* error);
    bool openSerial(const QString& device, int baud, QString* error);

    // One datagram per batch; the same bytes to every TCP client and the serial device.
    void send(const QByteArray& bytes);
    int tcpClientCount() const;
    // Blocks until what was sent has left for the TCP clients and the serial device (for
    // a few seconds at most), so that the replay can end right after its last batch.
    void finishWriting();

signals:
    void clientConnected();

private:
    QUdpSocket* m_udp = nullptr;
    QHostAddress m_udpAddress;
    quint16 m_udpPort = 0;
    QTcpServer* m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_clients;
    QSerialPort* m_serial = nullptr;
};
