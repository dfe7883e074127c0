#include "UdpTcpHandler.h"

#include "NetworkAddressKind.h"
#include "NmeaDecoder.h"

#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUdpSocket>

namespace {

// Datagrams on an IEC 61162-450 network start with this header before the tag block.
const QByteArray sentenceDatagramHeader("UdPbC\0", 6);

bool canReceiveMulticast(const QNetworkInterface& interface)
{
    const QNetworkInterface::InterfaceFlags flags = interface.flags();
    return flags.testFlag(QNetworkInterface::IsUp) &&
           (flags.testFlag(QNetworkInterface::CanMulticast) ||
            flags.testFlag(QNetworkInterface::IsLoopBack));
}

} // namespace

UdpTcpHandler::UdpTcpHandler(QObject* parent)
    : QObject(parent), m_udpSocket(new QUdpSocket(this)), m_tcpSocket(new QTcpSocket(this))
{
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &UdpTcpHandler::reconnectDue);
}

UdpTcpHandler::~UdpTcpHandler()
{
    qDebug() << "UDP_TCP Handler destroyed";
}

bool UdpTcpHandler::meansAnyAddress(const QString& ip)
{
    return ip.startsWith(QLatin1String("255")) || ip.size() <= 4;
}

bool UdpTcpHandler::isValidPort(int port)
{
    return port >= 0 && port <= 65535;
}

bool UdpTcpHandler::bindSocket(QString ip, int port)
{
    if (!m_udpSocket) {
        qDebug() << "CRITICAL: The socket was deleted while we were waiting!";
        m_udpSocket = new QUdpSocket(this);
    }
    // The stream now comes over UDP: the TCP server asked for before is not tried again.
    m_tcpWanted = false;
    m_reconnectTimer.stop();
    if (!isValidPort(port)) {
        qDebug() << "Refusing to bind UDP: port out of range" << port;
        m_connected = false;
        return false;
    }
    m_tally.reset();
    const bool bound = bindUdp(ip, static_cast<quint16>(port));
    m_connected = bound;
    connect(m_udpSocket, &QUdpSocket::readyRead, this, &UdpTcpHandler::processPendingDatagrams,
            Qt::UniqueConnection);
    connect(this, &UdpTcpHandler::sendLocation, LocationHandler::instance(),
            &LocationHandler::locationReceived, Qt::UniqueConnection);
    return bound;
}

bool UdpTcpHandler::bindUdp(const QString& ip, quint16 port)
{
    // Another port or group: the one bound before is given up first (and its groups left).
    if (m_udpSocket->state() != QAbstractSocket::UnconnectedState) {
        m_udpSocket->close();
    }
    m_multicastInterfaces.clear();
    if (NetworkAddressKind::of(ip) != NetworkAddressKind::Kind::Multicast) {
        const QHostAddress address =
            meansAnyAddress(ip) ? QHostAddress(QHostAddress::Any) : QHostAddress(ip);
        return m_udpSocket->bind(address, port);
    }
    // A group on a ship's network has other listeners, on this computer too: the port is
    // shared. Datagrams of the group come on whichever interface leads to its senders.
    if (!m_udpSocket->bind(QHostAddress(QHostAddress::AnyIPv4), port,
                           QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qDebug().noquote() << "Cannot bind UDP port" << port << "for the multicast group" << ip
                           << ":" << m_udpSocket->errorString();
        return false;
    }
    const QHostAddress group(ip);
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!canReceiveMulticast(interface)) {
            continue;
        }
        if (m_udpSocket->joinMulticastGroup(group, interface)) {
            m_multicastInterfaces << interface.name();
        } else {
            qDebug().noquote() << "Cannot join the multicast group" << ip << "on"
                               << interface.name() << ":" << m_udpSocket->errorString();
        }
    }
    if (m_multicastInterfaces.isEmpty()) {
        qDebug().noquote() << "The multicast group" << ip << "could be joined on no interface";
        m_udpSocket->close();
        return false;
    }
    qDebug().noquote() << "Joined the multicast group" << ip << "on"
                       << m_multicastInterfaces.join(QStringLiteral(", "));
    return true;
}

bool UdpTcpHandler::bindTCPSocket(QString ip, int port)
{
    // A new Connect lets the server asked for before go, with its reconnection.
    m_tcpWanted = false;
    m_tcpLost = false;
    m_reconnectTimer.stop();
    m_backoff.reset();
    if (!m_tcpSocket) {
        qDebug() << "CRITICAL: The socket was deleted while we were waiting!";
        m_tcpSocket = new QTcpSocket(this);
    }
    if (m_tcpSocket->isOpen() || m_tcpSocket->state() != QAbstractSocket::UnconnectedState) {
        disconnect(m_tcpSocket, nullptr, this, nullptr);
        // Closing on purpose must not delete the socket that is about to be reused.
        disconnect(m_tcpSocket, &QTcpSocket::disconnected, m_tcpSocket, &QObject::deleteLater);
        m_tcpSocket->abort();
        m_connected = false;
    }
    if (!isValidPort(port)) {
        qDebug() << "Refusing to connect over TCP: port out of range" << port;
        return false;
    }
    if (NetworkAddressKind::of(ip) == NetworkAddressKind::Kind::Multicast) {
        qDebug() << "Refusing to connect over TCP to the multicast group" << ip;
        return false;
    }
    // A server on this computer is meant when the address names none in particular.
    m_tcpHost = meansAnyAddress(ip) ? QStringLiteral("127.0.0.1") : ip;
    m_tcpPort = static_cast<quint16>(port);
    m_tcpWanted = true;
    m_tally.reset();
    connectTcp();
    return true;
}

void UdpTcpHandler::connectTcp()
{
    if (!m_tcpSocket) { // went with its dropped connection
        m_tcpSocket = new QTcpSocket(this);
    }
    m_tcpLines.clear();
    connect(m_tcpSocket, &QTcpSocket::connected, this, &UdpTcpHandler::handleNewTCPConnection,
            Qt::UniqueConnection);
    connect(m_tcpSocket, &QTcpSocket::errorOccurred, this, &UdpTcpHandler::tcpFailed,
            Qt::UniqueConnection);
    m_tcpSocket->connectToHost(m_tcpHost, m_tcpPort, QIODevice::ReadWrite);
}

void UdpTcpHandler::handleNewTCPConnection()
{
    m_connected = true;
    qDebug().noquote() << "Connected to the TCP server" << tcpServerText();
    connect(m_tcpSocket, &QTcpSocket::readyRead, this, &UdpTcpHandler::processTCPPackets,
            Qt::UniqueConnection);
    connect(this, &UdpTcpHandler::sendLocation, LocationHandler::instance(),
            &LocationHandler::locationReceived, Qt::UniqueConnection);
    connect(m_tcpSocket, &QTcpSocket::disconnected, m_tcpSocket, &QObject::deleteLater,
            Qt::UniqueConnection);
    // The server hung up: no longer connected.
    connect(m_tcpSocket, &QTcpSocket::disconnected, this, &UdpTcpHandler::tcpHungUp,
            Qt::UniqueConnection);
}

void UdpTcpHandler::tcpHungUp()
{
    if (sender() != m_tcpSocket) {
        return;
    }
    m_connected = false;
    // The socket goes with its connection; the next attempt makes a new one.
    disconnect(m_tcpSocket, nullptr, this, nullptr);
    m_tcpSocket.clear();
    scheduleReconnect(QStringLiteral("the connection was closed"));
}

void UdpTcpHandler::tcpFailed(QAbstractSocket::SocketError error)
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket || socket != m_tcpSocket) {
        return;
    }
    qDebug().noquote() << "TCP connection to" << tcpServerText() << ":" << socket->errorString();
    // An established connection ends with its disconnected signal, which takes it from here.
    if (socket->state() == QAbstractSocket::ConnectedState ||
        error == QAbstractSocket::RemoteHostClosedError) {
        return;
    }
    scheduleReconnect(socket->errorString());
}

void UdpTcpHandler::scheduleReconnect(const QString& reason)
{
    if (!m_tcpWanted || m_reconnectTimer.isActive()) {
        return;
    }
    const int pause = m_backoff.next();
    if (!m_tcpLost) {
        m_tcpLost = true;
        emit notice(QStringLiteral("WARNING"),
                    QStringLiteral("No NMEA from the TCP server %1 (%2): trying again, every "
                                   "%3 s at most")
                        .arg(tcpServerText(), reason)
                        .arg(m_backoff.longestMs() / 1000));
    }
    qDebug().noquote() << "Trying the TCP server" << tcpServerText() << "again in" << pause << "ms";
    emit reconnectScheduled(pause);
    m_reconnectTimer.start(pause);
}

void UdpTcpHandler::reconnectDue()
{
    if (m_tcpWanted) {
        connectTcp();
    }
}

QString UdpTcpHandler::tcpServerText() const
{
    return m_tcpHost + QLatin1Char(':') + QString::number(m_tcpPort);
}

void UdpTcpHandler::processPendingDatagrams()
{
    // Reads until the socket is empty: the kernel's receive buffer bounds what waits, and
    // a read that leaves datagrams behind may get no further notice from the socket.
    while (m_udpSocket && m_udpSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udpSocket->receiveDatagram();
        QByteArray bytes = datagram.data();
        if (bytes.startsWith(sentenceDatagramHeader)) {
            bytes.remove(0, sentenceDatagramHeader.size());
        }
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0) {
            bytes.truncate(zero);
        }
        parseNmeaText(QString::fromUtf8(bytes));
        // The start of a long datagram is enough to tell what came.
        qDebug() << "Received datagram from" << datagram.senderAddress().toString() << ":"
                 << datagram.senderPort() << "Data:" << datagram.data().left(printedBytes())
                 << (datagram.data().size() > printedBytes()
                         ? QStringLiteral("(%1 bytes)").arg(datagram.data().size())
                         : QString());
    }
}

void UdpTcpHandler::processTCPPackets()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket) {
        return;
    }
    const QByteArray bytes = socket->readAll();
    qDebug() << "Received data from client:" << bytes.left(printedBytes())
             << (bytes.size() > printedBytes() ? QStringLiteral("(%1 bytes)").arg(bytes.size())
                                               : QString());
    // A connection that brings data is a good one: the next drop starts a new spell with the
    // shortest pause.
    if (!bytes.isEmpty()) {
        m_backoff.reset();
        if (m_tcpLost) {
            m_tcpLost = false;
            emit notice(QStringLiteral("INFO"),
                        QStringLiteral("NMEA from the TCP server %1 again").arg(tcpServerText()));
        }
    }
    // The stream arrives in arbitrary pieces: only whole lines are decoded.
    for (const QString& line : m_tcpLines.append(bytes)) {
        parseNmeaText(line);
    }
}

void UdpTcpHandler::parseNmeaText(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[ \\r\\n]"));
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        takeLine(piece);
    }
}

void UdpTcpHandler::takeLine(const QString& line)
{
    const NmeaStreamLine read = NmeaStreamLine::read(line);
    const bool firstOfKind = m_tally.add(read.kind());
    switch (read.kind()) {
    case NmeaStreamLine::Kind::Other:
        return;
    case NmeaStreamLine::Kind::Encapsulated:
        if (firstOfKind) {
            emit notice(QStringLiteral("INFO"),
                        QStringLiteral("AIS sentences in the NMEA stream are ignored: the ship's "
                                       "position comes from its GNSS sentences"));
        }
        return;
    case NmeaStreamLine::Kind::Rejected:
        qDebug() << "Dropped an NMEA line failing its checksum:" << line.left(printedBytes());
        if (firstOfKind) {
            emit notice(
                QStringLiteral("WARNING"),
                QStringLiteral("NMEA lines failing their checksum are dropped, the first: ") +
                    line.left(printedBytes()));
        }
        return;
    case NmeaStreamLine::Kind::Position:
        break;
    }
    const LocationHandler::Location location = parseNmeaSentence(read.sentence());
    if (location.invalid) {
        return;
    }
    const bool first = m_lastDataTime < 0;
    m_lastDataTime = QDateTime::currentSecsSinceEpoch();
    if (first) {
        emit ipDataStateChange();
    }
    emit sendLocation(location);
}

void UdpTcpHandler::close()
{
    // Closed on purpose: the TCP server is not tried again.
    m_tcpWanted = false;
    m_tcpLost = false;
    m_reconnectTimer.stop();
    m_backoff.reset();
    if (m_udpSocket) {
        m_udpSocket->close();
    }
    m_multicastInterfaces.clear();
    if (m_tcpSocket) {
        m_tcpSocket->close();
    }
    m_tcpLines.clear();
    m_connected = false;
    m_lastDataTime = -1;
    emit ipDataStateChange();
}
