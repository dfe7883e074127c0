#pragma once

#include <QObject>

class AppSettings;
class EntrySession;
class PositionHub;
class SerialPortManager;
class UdpTcpHandler;

// Starts the survey mode the observer chose and, in acquisition mode, the one GPS
// source the settings name. Follows the "internal GPS" setting while acquiring.
class AcquisitionControl : public QObject
{
    Q_OBJECT

public:
    enum class Source
    {
        SerialPort,
        DeviceLocation,
        Tcp,
        Udp,
        SerialSearch
    };
    Q_ENUM(Source)

    AcquisitionControl(AppSettings& settings, EntrySession& session, PositionHub& position,
                       QObject* parent = nullptr);

    // The source the settings choose, by the first rule that holds.
    Source chosenSource() const;

    Q_INVOKABLE void startAcquisition(SerialPortManager* serialPort, UdpTcpHandler* network);
    Q_INVOKABLE void startEditMode();
    // "Reset Serial Port": close the port and open the chosen one again.
    Q_INVOKABLE void resetSerialPort(SerialPortManager* serialPort);

signals:
    // The observer chose the survey mode (either one): the countdown starts.
    void modeChosen();

private:
    void followInternalGps();

    AppSettings& m_settings;
    EntrySession& m_session;
    PositionHub& m_position;
};
