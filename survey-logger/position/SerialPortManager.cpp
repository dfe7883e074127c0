/*
 * Reads NMEA from a chosen serial port through a bounded line buffer and emits each position
 * sentence that decodes to a valid fix to the location relay. Opening a port that is already open
 * closes it and reopens it after a short delay. The search walks m_ports by index: isGPSPort opens
 * a temporary test port, then handlePortTestData or the timeout ends the test and emits
 * GPSPortFound or checkGPSComplete. processNextPort advances on checkGPSComplete until the list
 * ends. gpsPortSet stops the search by making the index negative, then opens the found port as the
 * main one.
 */
#include "SerialPortManager.h"

#include "NmeaDecoder.h"
#include "NmeaStreamLine.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSerialPortInfo>

namespace {

// Pause between closing a port and opening one, both on reopening and before a search starts.
constexpr int reopenDelayMs = 250;
// How long a test port may stay silent before the search moves on.
constexpr int portTestTimeoutMs = 2000;
// Bounds the lines read from one test port in one call, so a busy device that sends no NMEA cannot
// hold the loop.
constexpr int maxTestLines = 100;

SerialPortManager::PortEnumerator& portEnumerator()
{
    // One process-wide enumerator, which setPortEnumerator replaces; the default lists the
    // system's port names without descriptions.
    static SerialPortManager::PortEnumerator enumerator = [] {
        QStringList names;
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
            names << info.portName();
        }
        return names;
    };
    return enumerator;
}

} // namespace

void SerialPortManager::setPortEnumerator(PortEnumerator enumerator)
{
    portEnumerator() = std::move(enumerator);
}

SerialPortManager::SerialPortManager(QObject* parent)
    : QObject(parent), m_mainPort(new QSerialPort(this))
{
    setAvailablePorts();
    m_testTimer.setSingleShot(true);
    m_testTimer.setInterval(portTestTimeoutMs);
    connect(&m_testTimer, &QTimer::timeout, this, &SerialPortManager::handlePortTestTimeout);
}

void SerialPortManager::setAvailablePorts()
{
    // An empty entry always comes first, ahead of the enumerated names.
    m_ports = QStringList{QString()} + portEnumerator()();
    emit portsChanged();
}

QString SerialPortManager::portNameOf(const QString& entry)
{
    // Removes only a trailing parenthesised part: "COM3 (USB Serial)" becomes "COM3".
    static const QRegularExpression description(QStringLiteral(" \\(.*\\)$"));
    return QString(entry).remove(description);
}

QString SerialPortManager::deviceName(const QString& name)
{
    // The system location of a port and its name: "/dev/ttyUSB1" and "ttyUSB1" on Unix,
    // "\\.\COM3" and "COM3" on Windows.
    for (const QLatin1String prefix : {QLatin1String("/dev/"), QLatin1String("\\\\.\\")}) {
        if (name.startsWith(prefix)) {
            return name.mid(prefix.size());
        }
    }
    return name;
}

int SerialPortManager::indexOfPort(const QStringList& entries, const QString& name)
{
    // Exact names win first. The prefix-stripped comparison runs only when none matches, so
    // "ttyUSB1" matches "/dev/ttyUSB1" yet never "ttyUSB10".
    for (int i = 0; i < entries.size(); ++i) {
        if (portNameOf(entries.at(i)) == name) {
            return i;
        }
    }
    const QString device = deviceName(name);
    for (int i = 0; i < entries.size(); ++i) {
        if (deviceName(portNameOf(entries.at(i))) == device) {
            return i;
        }
    }
    return -1;
}

QString SerialPortManager::gpsPortName() const
{
    // Empty while the main port is closed, even if a name was set on it.
    return m_mainPort->isOpen() ? m_mainPort->portName() : QString();
}

void SerialPortManager::setSelectedPort(const QString& port)
{
    m_selectedPort = port;
    emit selectedPortChanged();
}

void SerialPortManager::applyLineSettings(QSerialPort& port)
{
    port.setBaudRate(QSerialPort::Baud4800, QSerialPort::AllDirections);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
}

bool SerialPortManager::open(QString name)
{
    if (!m_mainPort->isOpen()) {
        return openPort(name);
    }
    // An open port is closed and reopened after reopenDelayMs. The false returned here only means
    // the open has not happened yet; its outcome arrives through gpsPortChanged.
    close();
    QTimer::singleShot(reopenDelayMs, this, [this, name] { openPort(name); });
    return false;
}

void SerialPortManager::close()
{
    if (m_mainPort->isOpen()) { // closing a closed port would only report an error
        m_mainPort->close();
    }
    // Clears any pending error, whether or not the port was open.
    m_mainPort->clearError();
}

bool SerialPortManager::openPort(const QString& name)
{
    m_mainPort->setPortName(name);
    applyLineSettings(*m_mainPort);
    if (!m_mainPort->open(QIODevice::ReadOnly)) {
        // gpsPortChanged is emitted on failure too, so views refresh to an empty gpsPortName.
        reportOpenFailure(name);
        emit gpsPortChanged();
        return false;
    }
    m_mainPort->setDataTerminalReady(true);
    m_mainPort->setRequestToSend(true);
    qDebug() << "success" << name;
    // Made once, however often the port is opened: each line is read once, each
    // error reported once and each fix delivered once.
    connect(m_mainPort, &QSerialPort::readyRead, this, &SerialPortManager::readSerialData,
            Qt::UniqueConnection);
    connect(m_mainPort, &QSerialPort::errorOccurred, this, &SerialPortManager::handleSerialError,
            Qt::UniqueConnection);
    connect(this, &SerialPortManager::sendLocation, LocationHandler::instance(),
            &LocationHandler::locationReceived, Qt::UniqueConnection);
    emit gpsPortChanged();
    return true;
}

void SerialPortManager::reportOpenFailure(const QString& name)
{
    qDebug().noquote() << m_mainPort->errorString();
    qDebug() << m_mainPort->error();
    qDebug().noquote() << m_mainPort->portName();
    qDebug().noquote() << name;
    qDebug() << QFile::exists(name);
    qDebug() << QFileInfo(QStringLiteral("/dev/ttyACM0")).isReadable();
}

qsizetype SerialPortManager::heldBytes() const
{
    // Counts the bytes still waiting in the serial port as well as the partial line held by the
    // line buffer.
    return m_lineBuffer.pendingBytes() + m_mainPort->bytesAvailable();
}

void SerialPortManager::readSerialData()
{
    // Through the line buffer: a device that never ends a line cannot fill the memory.
    for (const QString& line : m_lineBuffer.append(m_mainPort->readAll())) {
        // Tag blocks stripped, AIS and lines failing a checksum left aside, as on the network.
        const NmeaStreamLine read = NmeaStreamLine::read(line.trimmed());
        // Only position sentences go on; encapsulated, rejected and other lines are dropped here
        // without notice.
        if (read.kind() != NmeaStreamLine::Kind::Position) {
            continue;
        }
        const LocationHandler::Location location = parseNmeaSentence(read.sentence());
        // Sentences that decode to an invalid location are dropped, so the relay sees only valid
        // fixes.
        if (!location.invalid) {
            emit sendLocation(location);
        }
    }
}

void SerialPortManager::handleSerialError(QSerialPort::SerialPortError error)
{
    reportSerialError(error);
    // A receiver that went away (unplugged, driver reset) keeps the port signalling
    // the same failure over and over: close it, so the program does not spin, and
    // let the views show that the receiver is gone.
    if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) &&
        m_mainPort->isOpen()) {
        // Emitted after closing, so gpsPortName reads empty.
        close();
        emit gpsPortChanged();
    }
}

void SerialPortManager::reportSerialError(QSerialPort::SerialPortError error)
{
    const QString port = m_mainPort->portName();
    switch (error) {
    case QSerialPort::NoError:
        return;
    case QSerialPort::DeviceNotFoundError:
        qWarning().noquote() << "Serial GPS Error: device not found for port" << port;
        return;
    case QSerialPort::PermissionError:
        qWarning().noquote() << "Serial GPS Error: permission denied opening/accessing port" << port
                             << "- port may already be in use by another process or handle.";
        return;
    case QSerialPort::ResourceError:
        qWarning().noquote() << "Serial GPS Error: the device became unavailable (e.g. unplugged, "
                                "or the driver reset the connection) on port"
                             << port;
        return;
    case QSerialPort::TimeoutError:
        qWarning().noquote() << "Serial GPS Error: a read/write operation timed out on port"
                             << port;
        return;
    // Any other error is logged with its enum key and the port's error text.
    default:
        qWarning().noquote() << "Serial GPS Error: unexpected serial port error ("
                             << QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(
                                    error)
                             << ")" << m_mainPort->errorString() << "on port" << port;
        return;
    }
}

// ---- search ----

void SerialPortManager::findGPSPorts()
{
    // The search restarts at index 0 with the main port closed, and the first test waits
    // reopenDelayMs after that.
    m_portIndex = 0;
    close();
    // UniqueConnection keeps a repeated search from hooking the same handlers twice; gpsPortSet
    // and processNextPort unhook them when a search ends.
    connect(this, &SerialPortManager::GPSPortFound, this, &SerialPortManager::gpsPortSet,
            Qt::UniqueConnection);
    connect(this, &SerialPortManager::checkGPSComplete, this, &SerialPortManager::processNextPort,
            Qt::UniqueConnection);
    QTimer::singleShot(reopenDelayMs, this, [this] { isGPSPort(m_portIndex); });
}

void SerialPortManager::isGPSPort(int index)
{
    // An index outside m_ports returns without emitting checkGPSComplete, so the search does not
    // advance from here.
    if (index < 0 || index >= m_ports.size()) {
        return;
    }
    const QString name = m_ports.at(index);
    // Each test uses its own port object, parented to the manager; endPortTest closes it and
    // deletes it later.
    auto* port = new QSerialPort(name, this);
    qDebug() << "Port Name at isGPSPort:" << name;
    applyLineSettings(*port);
    if (!port->open(QIODevice::ReadOnly)) {
        qDebug() << "Could not open port:" << name;
        // A port that cannot be opened counts as checked at once.
        delete port;
        emit checkGPSComplete();
        return;
    }
    port->setDataTerminalReady(true);
    port->setRequestToSend(true);
    m_testConnection =
        connect(port, &QSerialPort::readyRead, this, &SerialPortManager::handlePortTestData);
    m_testPort = port;
    // Fires handlePortTestTimeout unless data ends the test first.
    m_testTimer.start(portTestTimeoutMs);
}

bool SerialPortManager::startsLikeNmea(const QByteArray& line)
{
    // Receivers that track several constellations send only "$GN" sentences.
    const QByteArray text = line.trimmed();
    // Whitespace is trimmed first, so " $GPGGA" still counts.
    return text.startsWith("$GP") || text.startsWith("$GN");
}

void SerialPortManager::handlePortTestData()
{
    QSerialPort* port = m_testPort;
    if (!port) {
        return;
    }
    const bool lineReady = port->canReadLine();
    qDebug().noquote() << port->errorString();
    qDebug() << port->error();
    qDebug().noquote() << port->portName();
    qDebug().noquote() << "port name: " + port->portName();
    qDebug() << "can read line: " << lineReady;
    // peek leaves the bytes in place for the readLine loop below.
    const QByteArray peeked = port->peek(4096);
    qDebug() << "read line: " << peeked.left(peeked.indexOf('\n') + 1);
    // Without a whole line yet, the test waits for more data or for the timeout.
    if (!lineReady) {
        return;
    }
    // At most maxTestLines lines are read per call; a port with no NMEA among them fails the test
    // even if the timer still has time left.
    for (int examined = 0; examined < maxTestLines && port->canReadLine(); ++examined) {
        const QByteArray line = port->readLine();
        qDebug() << line;
        if (startsLikeNmea(line)) {
            // The name is read before endPortTest gives up the test port.
            const QString name = port->portName();
            endPortTest();
            emit GPSPortFound(name);
            return;
        }
    }
    endPortTest();
    emit checkGPSComplete();
}

void SerialPortManager::endPortTest()
{
    // Stopping the timer keeps a timeout from advancing the search a second time for the same
    // port.
    m_testTimer.stop();
    QSerialPort* port = m_testPort;
    // m_testPort is cleared before the port is closed, so handlePortTestData returns early if it
    // is called for this port again.
    m_testPort = nullptr;
    disconnect(m_testConnection);
    if (port) {
        port->close();
        port->deleteLater();
    }
}

void SerialPortManager::handlePortTestTimeout()
{
    qDebug() << "Timed out waiting for test data; moving to next port.";
    endPortTest();
    emit checkGPSComplete();
}

void SerialPortManager::processNextPort()
{
    qDebug() << "Signal received. Moving to next port.";
    // A negative index, set by gpsPortSet, means a port was found: the search then only emits
    // stopSearching.
    if (m_portIndex >= 0) {
        if (m_portIndex + 1 < m_ports.size()) {
            ++m_portIndex;
            isGPSPort(m_portIndex);
            return;
        }
        qDebug() << "All ports checked. Process finished.";
        // After the last entry the handler is unhooked, so a stray checkGPSComplete no longer
        // walks the list.
        disconnect(this, &SerialPortManager::checkGPSComplete, this,
                   &SerialPortManager::processNextPort);
    }
    emit stopSearching();
}

void SerialPortManager::gpsPortSet(QString port)
{
    disconnect(this, &SerialPortManager::GPSPortFound, this, &SerialPortManager::gpsPortSet);
    // A negative index makes processNextPort stop instead of advancing.
    m_portIndex = -999;
    emit stopSearching();
    // Opens the found port as the main one after reopenDelayMs; if the main port is still open, it
    // is closed first and the open waits a second delay.
    QTimer::singleShot(reopenDelayMs, this, [this, port] {
        if (!m_mainPort->isOpen()) {
            openPort(port);
            return;
        }
        close();
        QTimer::singleShot(reopenDelayMs, this, [this, port] { openPort(port); });
    });
}
