#pragma once

#include "LocationHandler.h"
#include "NmeaLineBuffer.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QTcpSocket;
class QUdpSocket;

// Takes NMEA 0183 position sentences from the network, as UDP datagrams on a local
// port or as a TCP stream from a server it connects to, and hands every valid fix
// to the location relay.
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
    void parseNmeaText(const QString& text);
    static bool meansAnyAddress(const QString& ip);
    static bool isValidPort(int port);

    QPointer<QUdpSocket> m_udpSocket;
    QPointer<QTcpSocket> m_tcpSocket;
    NmeaLineBuffer m_tcpLines;
    qint64 m_lastDataTime = -1;
    bool m_connected = false;
    QString m_ipv4;
    QString m_ipPort;
    bool m_udpSelected = false;
    bool m_tcpSelected = false;
};
