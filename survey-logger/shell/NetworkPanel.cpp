/*
 * Sits between the Settings dialog's network fields, the stored settings and the UDP/TCP receiver.
 * Each field edit is checked by InputRules and stored only when acceptable. A flag for each field
 * records whether its current text is acceptable, and connectStream reads both the stored values
 * and these flags before it binds. The receiver is attached later through setHandler, which
 * forwards its data-state changes and notices. Until then, choosing a protocol changes only the
 * settings.
 */
#include "NetworkPanel.h"

#include "InputRules.h"
#include "position/NetworkAddressKind.h"
#include "position/UdpTcpHandler.h"
#include "store/AppSettings.h"

NetworkPanel::NetworkPanel(AppSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    // A change to either protocol setting re-announces both udp and tcp. Through the chained
    // connections below, it also re-announces the address-kind text, whose wording depends on the
    // protocol.
    connect(&settings, &AppSettings::udpSelectedChanged, this, &NetworkPanel::protocolChanged);
    connect(&settings, &AppSettings::tcpSelectedChanged, this, &NetworkPanel::protocolChanged);
    connect(this, &NetworkPanel::protocolChanged, this, &NetworkPanel::addressKindChanged);
    // The acceptability flags and the stored address both feed addressKindText, so a change in
    // either re-announces it.
    connect(this, &NetworkPanel::acceptableChanged, this, &NetworkPanel::addressKindChanged);
    connect(&settings, &AppSettings::ipv4Changed, this, &NetworkPanel::addressKindChanged);
}

UdpTcpHandler* NetworkPanel::handler() const
{
    return m_handler;
}

void NetworkPanel::setHandler(UdpTcpHandler* handler)
{
    if (handler == m_handler) {
        return;
    }
    // Disconnecting by stored handle drops only this panel's links to the old receiver. An empty
    // handle disconnects nothing, so the first attach is harmless.
    disconnect(m_dataConnection);
    disconnect(m_noticeConnection);
    m_handler = handler;
    if (handler) {
        m_dataConnection = connect(handler, &UdpTcpHandler::ipDataStateChange, this,
                                   &NetworkPanel::statusTextChanged);
        m_noticeConnection = connect(handler, &UdpTcpHandler::notice, this, &NetworkPanel::notice);
    }
    // statusText depends on which receiver is attached, so it is re-announced even though the new
    // receiver has sent nothing yet.
    emit handlerChanged();
    emit statusTextChanged();
}

QString NetworkPanel::statusText() const
{
    // QPointer becomes null once the receiver is destroyed, so the text then falls back to "Not
    // Connected".
    return m_handler && m_handler->dataReceived() ? QStringLiteral("Connected")
                                                  : QStringLiteral("Not Connected");
}

bool NetworkPanel::udp() const
{
    return m_settings.udpSelected();
}

bool NetworkPanel::tcp() const
{
    return m_settings.tcpSelected();
}

QString NetworkPanel::address() const
{
    return m_settings.ipv4();
}

QString NetworkPanel::portText() const
{
    // A stored port of 0 or less shows as an empty field rather than as a number.
    return m_settings.ipPort() > 0 ? QString::number(m_settings.ipPort()) : QString();
}

QString NetworkPanel::addressKindText() const
{
    // While the address field holds unacceptable text, the stored address is an older value, so no
    // kind is shown for it.
    if (!m_addressAcceptable) {
        return QString();
    }
    return addressKindText(m_settings.ipv4(), m_settings.udpSelected());
}

// The wording depends on the protocol. For example, a multicast address with TCP gives "Multicast
// group: for UDP only".
QString NetworkPanel::addressKindText(const QString& address, bool udp)
{
    switch (NetworkAddressKind::of(address)) {
    case NetworkAddressKind::Kind::Invalid:
        return QString();
    case NetworkAddressKind::Kind::Any:
        return udp ? QStringLiteral("Any address of this computer")
                   : QStringLiteral("A server on this computer");
    case NetworkAddressKind::Kind::Unicast:
        return udp ? QStringLiteral("Unicast: an address of this computer")
                   : QStringLiteral("Unicast: the server's address");
    case NetworkAddressKind::Kind::Broadcast:
        return udp ? QStringLiteral("Broadcast: received on every interface")
                   : QStringLiteral("Broadcast: a server on this computer");
    case NetworkAddressKind::Kind::Multicast:
        return udp ? QStringLiteral("Multicast group: joined on every interface")
                   : QStringLiteral("Multicast group: for UDP only");
    }
    return QString();
}

void NetworkPanel::chooseUdp()
{
    choose(true);
}

void NetworkPanel::chooseTcp()
{
    choose(false);
}

void NetworkPanel::choose(bool udp)
{
    // Both flags are written so that they stay opposite. An attached receiver is given the same
    // pair.
    m_settings.setUdpSelected(udp);
    m_settings.setTcpSelected(!udp);
    if (m_handler) {
        m_handler->setUdpSelected(udp);
        m_handler->setTcpSelected(!udp);
    }
}

void NetworkPanel::setConnectProblem(const QString& problem)
{
    if (problem != m_connectProblem) {
        m_connectProblem = problem;
        emit connectProblemChanged();
    }
}

void NetworkPanel::editAddress(const QString& text)
{
    // An edit withdraws the last Connect message, even when the new text is still unacceptable.
    setConnectProblem(QString());
    const bool acceptable = InputRules::isIpv4Address(text);
    if (acceptable) {
        m_settings.setIpv4(text);
    }
    if (acceptable != m_addressAcceptable) {
        m_addressAcceptable = acceptable;
        emit acceptableChanged();
    }
}

void NetworkPanel::editPort(const QString& text)
{
    setConnectProblem(QString());
    const std::optional<int> port = InputRules::networkPort(text);
    if (port) {
        m_settings.setIpPort(*port);
    }
    // The address and port fields share one acceptableChanged signal, so it is emitted whenever
    // either flag changes.
    if (port.has_value() != m_portAcceptable) {
        m_portAcceptable = port.has_value();
        emit acceptableChanged();
    }
}

void NetworkPanel::connectStream()
{
    if (!m_handler) {
        return;
    }
    // The flags catch a field that now holds bad text while an older acceptable value is still
    // stored. The settings checks catch an empty stored address or a stored port of 0 or less.
    if (!m_addressAcceptable || m_settings.ipv4().isEmpty()) {
        setConnectProblem(QStringLiteral("Give an IPv4 address, such as 127.0.0.1"));
        return;
    }
    if (!m_portAcceptable || m_settings.ipPort() <= 0) {
        setConnectProblem(QStringLiteral("Give a port from 1 to 65535"));
        return;
    }
    // TCP to a multicast address is refused here, before the receiver is asked to connect.
    if (!m_settings.udpSelected() &&
        NetworkAddressKind::of(m_settings.ipv4()) == NetworkAddressKind::Kind::Multicast) {
        setConnectProblem(QStringLiteral("A multicast group is for UDP: choose UDP, or give the "
                                         "TCP server's address"));
        return;
    }
    // The message is cleared before binding. Whether the bind succeeds is reported through the
    // receiver's data-state changes and notices, not here.
    setConnectProblem(QString());
    if (m_settings.udpSelected()) {
        m_handler->bindSocket(m_settings.ipv4(), m_settings.ipPort());
    } else {
        m_handler->bindTCPSocket(m_settings.ipv4(), m_settings.ipPort());
    }
}
