/*
 * Drives SerialPortManager against pseudo-terminals: the test side writes NMEA or other text to
 * each pair's device end, and the manager opens the program end as if it were a serial port. A
 * static port enumerator is swapped in so that a search sees only these terminals, and cleanup
 * swaps it back after each test. Signal spies on the manager and on LocationHandler's singleton,
 * plus the lines a MessageCapture collects, show which port was chosen, which fixes came through
 * and what was reported.
 */
#include "MessageCapture.h"
#include "position/SerialPortManager.h"
#include "PseudoTerminalPair.h"

#include <memory>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// A complete GGA sentence with its line end. It carries no speed, so a fix from it has speed -999
// where a test checks.
const QByteArray gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

// The far end of a pseudo-terminal, writing a line again and again like a device.
class Device
{
public:
    // Opening write-only and unbuffered puts each write straight into the terminal, so the manager
    // can read it at once. The timer's lambda captures this, so a Device stays where it is
    // declared, and its repeats stop when it is destroyed.
    explicit Device(const QString& path, const QByteArray& line) : m_file(path), m_line(line)
    {
        m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { write(m_line); });
    }
    // The first line is written one period after this call, not at once.
    void repeatEvery(int ms) { m_timer.start(ms); }
    void write(const QByteArray& bytes) { m_file.write(bytes); }

private:
    QFile m_file;
    QByteArray m_line;
    QTimer m_timer;
};

} // namespace

class TestSerialPortManager : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function. The enumerators set in the tests capture local
    // PseudoTerminalPairs by reference, so leaving one in place would let a later test reach
    // terminals already destroyed. searchWithoutPortsEnds relies on the empty list left here.
    void cleanup()
    {
        SerialPortManager::setPortEnumerator([] { return QStringList(); });
    }

    void searchFindsTheReceiver()
    {
        // Three terminals: one never writes, one writes text that is not NMEA, and one writes a
        // GGA sentence every 200 ms. Only the last may be chosen.
        PseudoTerminalPair silent, chatty, receiver;
        QVERIFY(silent.start() && chatty.start() && receiver.start());
        Device text(chatty.deviceEnd(), "engine room: all normal\r\n");
        Device gps(receiver.deviceEnd(), gga);
        text.repeatEvery(200);
        gps.repeatEvery(200);
        SerialPortManager::setPortEnumerator([&] {
            return QStringList{silent.programEnd(), chatty.programEnd(), receiver.programEnd()};
        });

        SerialPortManager manager;
        // Four entries for three ports, because the list begins with an empty entry. The search
        // tries that entry too and fails to open it, as the log check below shows.
        QCOMPARE(manager.getAvailablePorts().size(), 4);
        QCOMPARE(manager.getAvailablePorts().first(), QString());
        QSignalSpy found(&manager, &SerialPortManager::GPSPortFound);
        QSignalSpy stopped(&manager, &SerialPortManager::stopSearching);
        QSignalSpy opened(&manager, &SerialPortManager::gpsPortChanged);
        QSignalSpy fixes(&manager, &SerialPortManager::sendLocation);
        MessageCapture output;

        manager.findGPSPorts();
        // The search stops at the first port that gives NMEA, and stopSearching has already been
        // emitted when GPSPortFound arrives. Opening the found port may come later, hence the
        // QTRY.
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 10000);
        QCOMPARE(found.first().first().toString(), receiver.programEnd());
        QCOMPARE(stopped.count(), 1);
        QTRY_COMPARE(opened.count(), 1);
        QCOMPARE(manager.gpsPortName(), receiver.programEnd());
        QTRY_VERIFY(fixes.count() > 0);

        const QStringList lines = output.lines();
        // The empty first entry fails to open. The timeout message appears exactly once, so only
        // one port was left by timing out.
        QVERIFY(lines.indexOf(QRegularExpression("^Could not open port: \"\"$")) >= 0);
        QCOMPARE(lines.count("Timed out waiting for test data; moving to next port."), 1);
    }

    void multiGnssReceiverIsRecognised()
    {
        PseudoTerminalPair receiver;
        QVERIFY(receiver.start());
        // The same sentence with the GN talker in place of GP; the search must accept it as a
        // receiver too.
        Device gps(receiver.deviceEnd(), QByteArray(gga).replace("$GPGGA", "$GNGGA"));
        gps.repeatEvery(200);
        SerialPortManager::setPortEnumerator([&] { return QStringList{receiver.programEnd()}; });
        SerialPortManager manager;
        QSignalSpy found(&manager, &SerialPortManager::GPSPortFound);
        manager.findGPSPorts();
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 5000);
    }

    void searchWithoutPortsEnds()
    {
        SerialPortManager manager;
        // With the enumerator emptied by cleanup, only the leading empty entry is left. The search
        // fails on it, stops, and opens nothing.
        QCOMPARE(manager.getAvailablePorts(), QStringList({QString()}));
        QSignalSpy stopped(&manager, &SerialPortManager::stopSearching);
        QSignalSpy opened(&manager, &SerialPortManager::gpsPortChanged);
        MessageCapture output;
        manager.findGPSPorts();
        QTRY_COMPARE(stopped.count(), 1);
        QVERIFY(output.contains("All ports checked. Process finished."));
        QCOMPARE(opened.count(), 0);
        QCOMPARE(manager.gpsPortName(), QString());
    }

    void repeatedOpeningDeliversEachFixOnce()
    {
        PseudoTerminalPair receiver;
        QVERIFY(receiver.start());
        SerialPortManager manager;
        QSignalSpy fixes(&manager, &SerialPortManager::sendLocation);
        QSignalSpy relayed(LocationHandler::instance(), &LocationHandler::locationChanged);
        // Five opens of one port in a row. Afterwards, one sentence must give exactly one
        // sendLocation and one relayed locationChanged, so the repeated opens leave no duplicate
        // deliveries.
        for (int i = 0; i < 5; ++i) {
            manager.open(receiver.programEnd());
        }
        QTest::qWait(700); // the delayed reopenings have run
        QCOMPARE(manager.gpsPortName(), receiver.programEnd());

        Device gps(receiver.deviceEnd(), gga);
        gps.write(gga);
        QTRY_COMPARE(fixes.count(), 1);
        QTest::qWait(200);
        QCOMPARE(fixes.count(), 1);
        QCOMPARE(relayed.count(), 1);
        // LocationHandler receives the manager's fix unchanged: the relayed latitude equals the
        // emitted one.
        QCOMPARE(relayed.first().first().value<LocationHandler::Location>().latitude,
                 fixes.first().first().value<LocationHandler::Location>().latitude);
    }

    void linesAreTrimmedAndOtherTextIgnored()
    {
        PseudoTerminalPair receiver;
        QVERIFY(receiver.start());
        SerialPortManager manager;
        QVERIFY(manager.open(receiver.programEnd()));
        QSignalSpy fixes(&manager, &SerialPortManager::sendLocation);
        Device gps(receiver.deviceEnd(), gga);
        // The leading spaces are trimmed, so this RMC line gives the first fix. The GSV line is
        // ignored, and the GGA left half-written is held until its rest arrives.
        gps.write("   $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
        gps.write("$GPGSV,3,1,11,03,03,111,00*74\r\n$GPGGA,123519,48");
        QTRY_COMPARE(fixes.count(), 1);
        gps.write("07.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
        QTRY_COMPARE(fixes.count(), 2);
    }

    // A multiplexer's serial line as on the ship's network: tag blocks are stripped, AIS and
    // a line whose tag block fails its checksum are left aside, a GLONASS receiver counts.
    void tagBlocksAndAisOnTheSerialLine()
    {
        PseudoTerminalPair receiver;
        QVERIFY(receiver.start());
        SerialPortManager manager;
        QVERIFY(manager.open(receiver.programEnd()));
        QSignalSpy fixes(&manager, &SerialPortManager::sendLocation);
        Device gps(receiver.deviceEnd(), gga);
        // The two tag blocks differ only in the last checksum digit. The GGA after the first
        // counts, and the one after the second is dropped. The AIS line is skipped, and the
        // GLONASS RMC gives the second fix, the only one with a speed.
        gps.write("\\s:GP0001,c:1797550260*26\\" + gga);
        gps.write("!AIVDM,1,1,,A,15M67FC000G?ufbE`FepT@3n00Sa,0*5F\r\n");
        gps.write("\\s:GP0001,c:1797550260*27\\" + gga);
        gps.write("$GLRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*76\r\n");
        QTRY_COMPARE(fixes.count(), 2);
        QCOMPARE(fixes.at(0).first().value<LocationHandler::Location>().speed, -999.0f);
        QCOMPARE(fixes.at(1).first().value<LocationHandler::Location>().speed, 22.4f);
    }

    // A device that babbles without ever ending a line holds no more than a line's worth
    // of memory; once it ends a line, the next sentence is read.
    void aLineWithoutEndIsBounded()
    {
        PseudoTerminalPair receiver;
        QVERIFY(receiver.start());
        SerialPortManager manager;
        QVERIFY(manager.open(receiver.programEnd()));
        QSignalSpy fixes(&manager, &SerialPortManager::sendLocation);
        Device babbler(receiver.deviceEnd(), gga);
        // In small pieces, read as they come (a pseudo-terminal holds only a few kB).
        const QByteArray noise(1024, 'x');
        // 200 chunks of 1 KiB, 200 KiB in all, with no line end. The short waits let the manager
        // read each chunk before the terminal fills. At any moment it may hold one capped partial
        // line plus the chunk just read.
        for (int i = 0; i < 200; ++i) {
            babbler.write(noise);
            QTest::qWait(2);
            QVERIFY(manager.heldBytes() <= NmeaLineBuffer::maxPartialLine + noise.size());
        }
        // The line end closes the dropped babble, so the following GGA is read whole, and nothing
        // is held after its own line end.
        babbler.write("\r\n" + gga);
        QTRY_COMPARE(fixes.count(), 1);
        QCOMPARE(manager.heldBytes(), 0);
    }

    void unpluggedReceiverIsReportedAndResetReopens()
    {
        auto receiver = std::make_unique<PseudoTerminalPair>();
        QVERIFY(receiver->start());
        const QString port = receiver->programEnd();
        SerialPortManager manager;
        QVERIFY(manager.open(port));
        MessageCapture output;
        QSignalSpy lost(&manager, &SerialPortManager::gpsPortChanged);
        // unplug takes the device away. The manager reports the error once, emits gpsPortChanged
        // once and forgets the port name.
        receiver->unplug();
        QTRY_COMPARE(lost.count(), 1);
        QTest::qWait(200);
        // Reported once, not over and over while the port is gone.
        QCOMPARE(output.lines().filter("Serial GPS Error:").size(), 1);
        QCOMPARE(manager.gpsPortName(), QString());

        // "Reset Serial Port": close, then open the chosen port again.
        auto replugged = std::make_unique<PseudoTerminalPair>();
        QVERIFY(replugged->start());
        QSignalSpy opened(&manager, &SerialPortManager::gpsPortChanged);
        QSignalSpy fixes(&manager, &SerialPortManager::sendLocation);
        // close followed by open on the new terminal emits gpsPortChanged only once in total. The
        // first fix shows that the reopened port is read.
        manager.close();
        QVERIFY(manager.open(replugged->programEnd()));
        QCOMPARE(opened.count(), 1);
        Device gps(replugged->deviceEnd(), gga);
        gps.write(gga);
        QTRY_COMPARE(fixes.count(), 1);
    }

    // A stored port name picks its own entry first, whatever entries come before it; the
    // same device by its other spelling only when its own is not listed; never a port
    // whose name merely starts with it.
    void storedPortPicksItsEntry_data()
    {
        // entries is the list as the user sees it, with its leading empty entry. index is the
        // position indexOfPort must return, or -1 for none. In "ttyUSB1 after ttyUSB10", a prefix
        // match would stop at 1, but the exact entry is at 2.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("ttyUSB1 after ttyUSB10")
            << QStringList{"", "ttyUSB10", "ttyUSB1"} << "ttyUSB1" << 2;
        QTest::newRow("ttyUSB1 not listed, ttyUSB10 is")
            << QStringList{"", "ttyUSB10", "ttyUSB11"} << "ttyUSB1" << -1;
        // An entry may carry a description after the name. The bare name still selects its own
        // entry, not the earlier ttyUSB10 one.
        QTest::newRow("with a description")
            << QStringList{"", "ttyUSB10 (GPS)", "ttyUSB1 (u-blox GPS)"} << "ttyUSB1" << 2;
        QTest::newRow("COM3 after COM30") << QStringList{"", "COM30", "COM3"} << "COM3" << 2;
        // A /dev path and a bare name count as the same device in either direction, but an exact
        // spelling wins over the other one.
        QTest::newRow("system location of a listed name")
            << QStringList{"", "ttyUSB10", "ttyUSB1"} << "/dev/ttyUSB1" << 2;
        QTest::newRow("name of a listed system location")
            << QStringList{"", "/dev/ttyUSB10", "/dev/ttyUSB1"} << "ttyUSB1" << 2;
        QTest::newRow("exact before other spelling")
            << QStringList{"", "/dev/ttyUSB1", "ttyUSB1"} << "ttyUSB1" << 2;
        // The Windows device path form \\.\COM3 matches COM3, not COM30.
        QTest::newRow("Windows device path")
            << QStringList{"", "COM30", "COM3"} << "\\\\.\\COM3" << 2;
        QTest::newRow("nothing listed") << QStringList{""} << "ttyUSB1" << -1;
    }

    void storedPortPicksItsEntry()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, name);
        QFETCH(int, index);
        // indexOfPort is static, so it is checked without a manager or any port.
        QCOMPARE(SerialPortManager::indexOfPort(entries, name), index);
    }

    void openingAMissingPortFails()
    {
        SerialPortManager manager;
        QSignalSpy opened(&manager, &SerialPortManager::gpsPortChanged);
        // Opening an empty name fails, yet gpsPortChanged is still emitted once and the name stays
        // empty. setSelectedPort only records the choice and opens nothing.
        QVERIFY(!manager.open(QString()));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(manager.gpsPortName(), QString());
        manager.setSelectedPort("ttyUSB0");
        QCOMPARE(manager.selectedPort(), QString("ttyUSB0"));
    }
};

QTEST_GUILESS_MAIN(TestSerialPortManager)
#include "tst_SerialPortManager.moc"
