/*
 * Sends each replay batch to whichever outputs were set up: one UDP address, every client accepted
 * by a TCP server, and a write-only serial port. addUdpTarget, listenTcp and openSerial each
 * create a child QObject of the sink and keep it in a member, and send writes the same bytes to
 * each member that is set, so the setup calls must come before the first send. TCP clients are
 * held as QPointer entries: a client deleted after it disconnects reads as null and is skipped by
 * send, tcpClientCount and finishWriting, but it stays in the list.
 */
#include "ReplaySink.h"

#include <QNetworkInterface>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

ReplaySink::ReplaySink(QObject* parent) : QObject(parent) {}

bool ReplaySink::addUdpTarget(const QHostAddress& address, quint16 port,
                              const QString& interfaceName, QString* error)
{
    // A null address or port 0 is refused before any socket exists; main passes 0 when the port
    // text after the colon is not a number.
    if (address.isNull() || port == 0) {
        *error = QStringLiteral("a UDP target needs an address and a port");
        return false;
    }
    m_udp = new QUdpSocket(this);
    if (address.isMulticast()) {
        // A multicast sender binds to any local address of the group's family (an IPv6 group gets
        // AnyIPv6, anything else AnyIPv4) on a port the system chooses, before the multicast
        // options are set.
        if (!m_udp->bind(QHostAddress(address.protocol() == QAbstractSocket::IPv6Protocol
                                          ? QHostAddress::AnyIPv6
                                          : QHostAddress::AnyIPv4),
                         0)) {
            *error = m_udp->errorString();
            return false;
        }
        // Loopback 1 lets receivers on this computer hear the group; TTL 1 keeps datagrams within
        // one hop.
        m_udp->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
        m_udp->setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
        if (!interfaceName.isEmpty()) {
            const QNetworkInterface interface = QNetworkInterface::interfaceFromName(interfaceName);
            if (!interface.isValid()) {
                *error = QStringLiteral("no network interface named ") + interfaceName;
                return false;
            }
            m_udp->setMulticastInterface(interface);
        }
    } else if (!interfaceName.isEmpty()) {
        *error = QStringLiteral("--multicast-interface needs a multicast group for --udp");
        return false;
    }
    // Address and port are stored only after every check has passed; send aims each datagram at
    // them.
    m_udpAddress = address;
    m_udpPort = port;
    return true;
}

bool ReplaySink::listenTcp(quint16 port, QString* error)
{
    m_server = new QTcpServer(this);
    // Listens on every local address.
    if (!m_server->listen(QHostAddress::Any, port)) {
        *error = m_server->errorString();
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection can stand for several waiting clients, so the loop drains them all.
        // Each client is deleted once it disconnects, and that sets its QPointer in m_clients to
        // null.
        while (QTcpSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            m_clients << client;
            emit clientConnected();
        }
    });
    return true;
}

bool ReplaySink::openSerial(const QString& device, int baud, QString* error)
{
    m_serial = new QSerialPort(device, this);
    m_serial->setBaudRate(baud);
    m_serial->setDataBits(QSerialPort::Data8);
    m_serial->setParity(QSerialPort::NoParity);
    m_serial->setStopBits(QSerialPort::OneStop);
    // Line settings are applied before the port is opened write-only.
    if (!m_serial->open(QIODevice::WriteOnly)) {
        *error = m_serial->errorString();
        return false;
    }
    return true;
}

void ReplaySink::send(const QByteArray& bytes)
{
    if (m_udp) {
        // Each call to send is exactly one datagram, so a batch's sentences arrive together.
        m_udp->writeDatagram(bytes, m_udpAddress, m_udpPort);
    }
    for (const QPointer<QTcpSocket>& client : std::as_const(m_clients)) {
        // Skips clients that are deleted and those no longer in the connected state.
        if (client && client->state() == QAbstractSocket::ConnectedState) {
            client->write(bytes);
        }
    }
    if (m_serial) {
        m_serial->write(bytes);
    }
}

int ReplaySink::tcpClientCount() const
{
    // Counts non-null entries, so a client that has disconnected still counts until deleteLater
    // has run.
    int count = 0;
    for (const QPointer<QTcpSocket>& client : m_clients) {
        count += client ? 1 : 0;
    }
    return count;
}

void ReplaySink::finishWriting()
{
    constexpr int patienceMs = 3000;
    for (const QPointer<QTcpSocket>& client : std::as_const(m_clients)) {
        // Each wait is bounded by 3000 ms. The loop ends when nothing is queued, when the client
        // is gone, or at the first wait that fails or times out. UDP needs no wait, because
        // writeDatagram does not buffer.
        while (client && client->bytesToWrite() > 0 && client->waitForBytesWritten(patienceMs)) {
        }
    }
    while (m_serial && m_serial->bytesToWrite() > 0 && m_serial->waitForBytesWritten(patienceMs)) {
    }
}
