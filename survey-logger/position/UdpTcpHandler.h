#pragma once

#include "LocationHandler.h"
#include "NmeaLineBuffer.h"
#include "NmeaStreamTally.h"
#include "ReconnectBackoff.h"

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QTcpSocket;
class QUdpSocket;

// Takes NMEA 0183 position sentences from the network, as UDP datagrams on a local
// port (unicast, broadcast, or a multicast group joined on every interface that can
// receive it) or as a TCP stream from a server it connects to, and hands every valid fix
// to the location relay. Tag blocks before the sentences are stripped; AIS and other
// encapsulated sentences are counted and left aside. A TCP connection that drops, or
// cannot be made, is tried again after growing pauses until the user closes it.
class UdpTcpHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dataReceived READ dataReceived NOTIFY ipDataStateChange)
    Q_PROPERTY(QString ipPort READ ipPort WRITE setIpPort NOTIFY portChanged)
    Q_PROPERTY(bool UDPSelected READ udpSelected WRITE setUdpSelected NOTIFY UDPSelectedChanged)
    Q_PROPERTY(bool TCPSelected READ tcpSelected WRITE setTcpSelected NOTIFY TCPSelectedChanged)
    Q_PROPERTY(QString ipv4 READ ipv4 WRITE setIpv4 NOTIFY IPChanged)

public:
    explicit UdpTcpHandler(QObject* parent = nullptr);
    ~UdpTcpHandler() override;

    bool dataReceived() const { return m_lastDataTime > 0; }
    bool isConnected() const { return m_connected; }
    // Lines of each kind since the last bind or connect.
    int linesOf(NmeaStreamLine::Kind kind) const { return m_tally.count(kind); }
    // The names of the interfaces on which the multicast group of the last bind was joined.
    QStringList multicastInterfaces() const { return m_multicastInterfaces; }
    // The pauses between attempts to reach the TCP server again (tests give short ones).
    void setReconnectBackoff(const ReconnectBackoff& backoff) { m_backoff = backoff; }
    // An attempt to reach the TCP server again is waiting for its pause to end.
    bool reconnectPending() const { return m_reconnectTimer.isActive(); }

    // Stored choices of the setup dialog; the handler itself does not read them.
    QString ipPort() const { return m_ipPort; }
    void setIpPort(const QString& port) { m_ipPort = port; }
    bool udpSelected() const { return m_udpSelected; }
    void setUdpSelected(bool selected) { m_udpSelected = selected; }
    bool tcpSelected() const { return m_tcpSelected; }
    void setTcpSelected(bool selected) { m_tcpSelected = selected; }
    QString ipv4() const { return m_ipv4; }
    void setIpv4(const QString& ip) { m_ipv4 = ip; }

signals:
    void sendLocation(LocationHandler::Location location);
    void ipDataStateChange();
    void IPChanged();
    void UDPSelectedChanged();
    void TCPSelectedChanged();
    void portChanged();
    // A message for the diagnostic log, at the named level.
    void notice(const QString& level, const QString& message);
    // The TCP server is to be tried again after the pause.
    void reconnectScheduled(int pauseMs);

public slots:
    bool bindTCPSocket(QString ip, int port);
    bool bindSocket(QString ip, int port);
    void close();

private slots:
    void processPendingDatagrams();
    void handleNewTCPConnection();
    void processTCPPackets();

private:
    static int printedBytes() { return 256; }
    void tcpHungUp();
    void tcpFailed(QAbstractSocket::SocketError error);
    void connectTcp();
    void scheduleReconnect(const QString& reason);
    void reconnectDue();
    bool bindUdp(const QString& ip, quint16 port);
    void parseNmeaText(const QString& text);
    void takeLine(const QString& line);
    QString tcpServerText() const;
    static bool meansAnyAddress(const QString& ip);
    static bool isValidPort(int port);

    QPointer<QUdpSocket> m_udpSocket;
    QPointer<QTcpSocket> m_tcpSocket;
    NmeaLineBuffer m_tcpLines;
    NmeaStreamTally m_tally;
    QStringList m_multicastInterfaces;
    // The TCP server the user asked for; wanted until close() or another Connect.
    QString m_tcpHost;
    quint16 m_tcpPort = 0;
    bool m_tcpWanted = false;
    // The connection is lost and being tried again (said once per spell).
    bool m_tcpLost = false;
    ReconnectBackoff m_backoff;
    QTimer m_reconnectTimer;
    qint64 m_lastDataTime = -1;
    bool m_connected = false;
    QString m_ipv4;
    QString m_ipPort;
    bool m_udpSelected = false;
    bool m_tcpSelected = false;
};
