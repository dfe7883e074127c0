#include "UdpTcpHandler.h"

#include "NmeaDecoder.h"

#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUdpSocket>

UdpTcpHandler::UdpTcpHandler(QObject* parent)
    : QObject(parent), m_udpSocket(new QUdpSocket(this)), m_tcpSocket(new QTcpSocket(this))
{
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
    if (!isValidPort(port)) {
        qDebug() << "Refusing to bind UDP: port out of range" << port;
        m_connected = false;
        return false;
    }
    const QHostAddress address =
        meansAnyAddress(ip) ? QHostAddress(QHostAddress::Any) : QHostAddress(ip);
    // Another port: the one bound before is given up first.
    if (m_udpSocket->state() != QAbstractSocket::UnconnectedState) {
        m_udpSocket->close();
    }
    const bool bound = m_udpSocket->bind(address, static_cast<quint16>(port));
    m_connected = bound;
    connect(m_udpSocket, &QUdpSocket::readyRead, this, &UdpTcpHandler::processPendingDatagrams,
            Qt::UniqueConnection);
    connect(this, &UdpTcpHandler::sendLocation, LocationHandler::instance(),
            &LocationHandler::locationReceived, Qt::UniqueConnection);
    return bound;
}

bool UdpTcpHandler::bindTCPSocket(QString ip, int port)
{
    if (!m_tcpSocket) {
        qDebug() << "CRITICAL: The socket was deleted while we were waiting!";
        m_tcpSocket = new QTcpSocket(this);
    }
    if (m_tcpSocket->isOpen() || m_tcpSocket->state() != QAbstractSocket::UnconnectedState) {
        disconnect(m_tcpSocket, &QTcpSocket::connected, this,
                   &UdpTcpHandler::handleNewTCPConnection);
        // Closing on purpose must not delete the socket that is about to be reused.
        disconnect(m_tcpSocket, &QTcpSocket::disconnected, m_tcpSocket, &QObject::deleteLater);
        disconnect(m_tcpSocket, &QTcpSocket::disconnected, this, &UdpTcpHandler::tcpHungUp);
        m_tcpSocket->abort();
    }
    if (!isValidPort(port)) {
        qDebug() << "Refusing to connect over TCP: port out of range" << port;
        return false;
    }
    m_tcpLines.clear();
    // A server on this computer is meant when the address names none in particular.
    const QString host = meansAnyAddress(ip) ? QStringLiteral("127.0.0.1") : ip;
    connect(m_tcpSocket, &QTcpSocket::connected, this, &UdpTcpHandler::handleNewTCPConnection,
            Qt::UniqueConnection);
    m_tcpSocket->connectToHost(host, static_cast<quint16>(port), QIODevice::ReadWrite);
    return true;
}

void UdpTcpHandler::handleNewTCPConnection()
{
    m_connected = true;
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
    m_connected = false;
}

void UdpTcpHandler::processPendingDatagrams()
{
    // Reads until the socket is empty: the kernel's receive buffer bounds what waits, and
    // a read that leaves datagrams behind may get no further notice from the socket.
    while (m_udpSocket && m_udpSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udpSocket->receiveDatagram();
        QByteArray bytes = datagram.data();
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
    // The stream arrives in arbitrary pieces: only whole lines are decoded.
    for (const QString& line : m_tcpLines.append(bytes)) {
        parseNmeaText(line);
    }
}

void UdpTcpHandler::parseNmeaText(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[ \\r\\n]"));
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        if (!isNmeaPositionSentence(piece) && !isNmeaPrecisionSentence(piece)) {
            continue;
        }
        const LocationHandler::Location location = parseNmeaSentence(piece);
        if (location.invalid) {
            continue;
        }
        const bool first = m_lastDataTime < 0;
        m_lastDataTime = QDateTime::currentSecsSinceEpoch();
        if (first) {
            emit ipDataStateChange();
        }
        emit sendLocation(location);
    }
}

void UdpTcpHandler::close()
{
    if (m_udpSocket) {
        m_udpSocket->close();
    }
    if (m_tcpSocket) {
        m_tcpSocket->close();
    }
    m_tcpLines.clear();
    m_connected = false;
    m_lastDataTime = -1;
    emit ipDataStateChange();
}
