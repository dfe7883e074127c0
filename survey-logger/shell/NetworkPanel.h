#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class AppSettings;
class UdpTcpHandler;

// The network-GPS panel of the Settings dialog over the window's UDP/TCP receiver:
// the status text, the UDP/TCP choice, the address and port fields (each edit kept
// as a setting when acceptable) and "Connect".
class NetworkPanel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(UdpTcpHandler* handler READ handler WRITE setHandler NOTIFY handlerChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(bool udp READ udp NOTIFY protocolChanged)
    Q_PROPERTY(bool tcp READ tcp NOTIFY protocolChanged)
    Q_PROPERTY(QString address READ address CONSTANT)
    Q_PROPERTY(QString portText READ portText CONSTANT)
    Q_PROPERTY(bool addressAcceptable READ addressAcceptable NOTIFY acceptableChanged)
    Q_PROPERTY(bool portAcceptable READ portAcceptable NOTIFY acceptableChanged)
    Q_PROPERTY(QString connectProblem READ connectProblem NOTIFY connectProblemChanged)
    Q_PROPERTY(QString addressKindText READ addressKindText NOTIFY addressKindChanged)

public:
    explicit NetworkPanel(AppSettings& settings, QObject* parent = nullptr);

    UdpTcpHandler* handler() const;
    void setHandler(UdpTcpHandler* handler);
    QString statusText() const;
    bool udp() const;
    bool tcp() const;
    // What the fields show when the dialog is made: the settings.
    QString address() const;
    QString portText() const;
    bool addressAcceptable() const { return m_addressAcceptable; }
    bool portAcceptable() const { return m_portAcceptable; }
    // Why the last "Connect" did not connect: what is missing in the fields; empty once they
    // are edited again or it connected.
    QString connectProblem() const { return m_connectProblem; }
    // What the address in the settings names for the chosen protocol: unicast, broadcast or
    // a multicast group (UDP), or that TCP cannot use it.
    QString addressKindText() const;
    static QString addressKindText(const QString& address, bool udp);

    Q_INVOKABLE void chooseUdp();
    Q_INVOKABLE void chooseTcp();
    // A field's text changed: kept as the setting when acceptable.
    Q_INVOKABLE void editAddress(const QString& text);
    Q_INVOKABLE void editPort(const QString& text);
    // "Connect": binds the UDP port or connects to the TCP server of the settings; with an
    // address or port field that holds nothing acceptable, says so instead.
    Q_INVOKABLE void connectStream();

signals:
    void handlerChanged();
    void statusTextChanged();
    void protocolChanged();
    void acceptableChanged();
    void connectProblemChanged();
    void addressKindChanged();
    // The receiver's messages for the diagnostic log.
    void notice(const QString& level, const QString& message);

private:
    void choose(bool udp);
    void setConnectProblem(const QString& problem);

    AppSettings& m_settings;
    QPointer<UdpTcpHandler> m_handler;
    QMetaObject::Connection m_dataConnection;
    QMetaObject::Connection m_noticeConnection;
    bool m_addressAcceptable = true;
    bool m_portAcceptable = true;
    QString m_connectProblem;
};
