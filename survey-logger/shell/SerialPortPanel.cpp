/*
 * Mirrors a port manager into view properties. setManager binds to the manager, replacing the two
 * signal connections and rereading the port list, the stored choice and the open port. choose,
 * scan and refresh act on that manager, while followPortChange and stopSearching answer its
 * signals. Each private setter signals only on a real change.
 */
#include "SerialPortPanel.h"

#include "position/SerialPortManager.h"
#include "store/AppSettings.h"

SerialPortPanel::SerialPortPanel(AppSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
}

QString SerialPortPanel::portNameOf(const QString& entry)
{
    return SerialPortManager::portNameOf(entry);
}

SerialPortManager* SerialPortPanel::manager() const
{
    return m_manager;
}

void SerialPortPanel::setManager(SerialPortManager* manager)
{
    if (manager == m_manager) {
        return;
    }
    // Connections to the previous manager are dropped first, so its later signals cannot reach
    // this panel.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
    m_manager = manager;
    emit managerChanged();
    if (!manager) {
        return;
    }
    m_connections << connect(manager, &SerialPortManager::gpsPortChanged, this,
                             &SerialPortPanel::followPortChange)
                  << connect(manager, &SerialPortManager::stopSearching, this,
                             &SerialPortPanel::stopSearching);
    m_entries = manager->getAvailablePorts();
    emit entriesChanged();
    const QString selected = m_settings.selectedSerialPort();
    // An empty setting, or a stored port that is no longer listed (index -1), shows the first
    // entry.
    setCurrentIndex(
        selected.isEmpty() ? 0 : std::max(0, SerialPortManager::indexOfPort(m_entries, selected)));
    const QString open = manager->gpsPortName();
    setStatusText(open.isEmpty()
                      ? QStringLiteral("Not Connected")
                      : QStringLiteral("Serial port ") + open + QStringLiteral(" was found"));
}

void SerialPortPanel::choose(int index)
{
    if (!m_manager || index < 0 || index >= m_entries.size()) {
        return;
    }
    const QString name = portNameOf(m_entries.at(index));
    setCurrentIndex(index);
    m_settings.setSelectedSerialPort(name);
    // The open port is closed before the chosen one opens, even when both are the same port.
    m_manager->close();
    m_manager->open(name);
}

void SerialPortPanel::scan()
{
    // A running search blocks another one; searching clears only when the manager sends
    // stopSearching.
    if (!m_manager || m_searching) {
        return;
    }
    m_searching = true;
    emit searchingChanged();
    m_manager->findGPSPorts();
}

void SerialPortPanel::refresh()
{
    if (!m_manager) {
        return;
    }
    m_manager->setAvailablePorts();
    m_entries = m_manager->getAvailablePorts();
    emit entriesChanged();
    // Clamps the index to the new list: with 3 entries and index 5 it becomes 2, and an empty list
    // gives -1.
    setCurrentIndex(std::min(m_currentIndex, static_cast<int>(m_entries.size()) - 1));
}

void SerialPortPanel::followPortChange()
{
    const QString name = m_manager ? m_manager->gpsPortName() : QString();
    if (name.isEmpty()) {
        setStatusText(QStringLiteral("No GPS data found."));
        return;
    }
    setStatusText(QStringLiteral("Serial port ") + name + QStringLiteral(" connected."));
    // A port missing from the drop-down still changes the status, but not the index or the stored
    // setting.
    const int index = SerialPortManager::indexOfPort(m_entries, name);
    if (index >= 0) {
        setCurrentIndex(index);
        m_settings.setSelectedSerialPort(portNameOf(m_entries.at(index)));
    }
}

void SerialPortPanel::stopSearching()
{
    if (m_searching) {
        m_searching = false;
        emit searchingChanged();
    }
}

void SerialPortPanel::setStatusText(const QString& text)
{
    if (text != m_statusText) {
        m_statusText = text;
        emit statusTextChanged();
    }
}

void SerialPortPanel::setCurrentIndex(int index)
{
    if (index != m_currentIndex) {
        m_currentIndex = index;
        emit currentIndexChanged();
    }
}
