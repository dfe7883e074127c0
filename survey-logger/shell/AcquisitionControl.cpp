/*
 * Starts the survey mode the observer chose and, for acquisition, exactly one position source
 * picked from the settings. chosenSource reads the settings by a fixed order of rules, and
 * startAcquisition acts on that choice through the serial port manager, the network handler or the
 * position hub passed in. Both start methods emit modeChosen after the session has been switched.
 * A connection made at construction makes the internal-GPS setting start or stop the device
 * location, depending on whether the session is acquiring.
 */
#include "AcquisitionControl.h"

#include "entry/EntrySession.h"
#include "position/PositionHub.h"
#include "position/SerialPortManager.h"
#include "position/UdpTcpHandler.h"
#include "store/AppSettings.h"

AcquisitionControl::AcquisitionControl(AppSettings& settings, EntrySession& session,
                                       PositionHub& position, QObject* parent)
    : QObject(parent), m_settings(settings), m_session(session), m_position(position)
{
    connect(&settings, &AppSettings::internalGPSChanged, this,
            &AcquisitionControl::followInternalGps);
}

// The first rule that holds wins. A serial port beats everything, but only when one is selected
// and serial GPS is on. With serial GPS off, device location beats TCP, which beats UDP. Example:
// serial GPS on with no port selected fails the first rule, and every later rule needs serial GPS
// off, so the result is SerialSearch.
AcquisitionControl::Source AcquisitionControl::chosenSource() const
{
    if (!m_settings.selectedSerialPort().isEmpty() && m_settings.serialGPS()) {
        return Source::SerialPort;
    }
    if (!m_settings.serialGPS() && m_settings.internalGPS()) {
        return Source::DeviceLocation;
    }
    if (!m_settings.serialGPS() && m_settings.tcpSelected()) {
        return Source::Tcp;
    }
    if (!m_settings.serialGPS() && m_settings.udpSelected()) {
        return Source::Udp;
    }
    return Source::SerialSearch;
}

void AcquisitionControl::startAcquisition(SerialPortManager* serialPort, UdpTcpHandler* network)
{
    // The session is marked as acquiring before any source starts, so a later change of the
    // internal-GPS setting is followed by followInternalGps.
    m_session.setAcquisitionMode(true);
    switch (chosenSource()) {
    case Source::SerialPort:
        serialPort->open(m_settings.selectedSerialPort());
        break;
    case Source::DeviceLocation:
        m_position.startInternalGPS();
        break;
    case Source::Tcp:
        network->bindTCPSocket(m_settings.ipv4(), m_settings.ipPort());
        break;
    case Source::Udp:
        network->bindSocket(m_settings.ipv4(), m_settings.ipPort());
        break;
    case Source::SerialSearch:
        serialPort->findGPSPorts();
        break;
    }
    // Emitted whichever source was chosen, without looking at what the start call returned.
    emit modeChosen();
}

void AcquisitionControl::startEditMode()
{
    m_session.startEditMode();
    emit modeChosen();
}

void AcquisitionControl::resetSerialPort(SerialPortManager* serialPort)
{
    serialPort->close();
    serialPort->open(m_settings.selectedSerialPort());
}

void AcquisitionControl::followInternalGps()
{
    // Turning the setting off always stops the device location. Turning it on starts it only while
    // acquiring, so in edit mode it waits for startAcquisition.
    if (!m_settings.internalGPS()) {
        m_position.stopInternalGPS();
    } else if (m_session.acquisitionMode()) {
        m_position.startInternalGPS();
    }
}
