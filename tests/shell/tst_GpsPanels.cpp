/*
 * Drives SerialPortPanel and NetworkPanel, the GPS panels of the Settings dialog, against real
 * input: a pseudo-terminal pair listed as a serial GPS through a replaceable, static port
 * enumerator, and UDP datagrams from the NMEA replay tool or a local socket. The tests check that
 * choices and edits reach AppSettings, that only acceptable address and port values are kept, and
 * what the panels say about status, address kind and connect problems. A last test runs the core
 * and checks that receiver notices reach its diagnostic log once per stream. Each test uses its
 * own settings file name, and cleanup resets the enumerator after every test.
 */
#include "CoreFixture.h"
#include "position/NetworkAddressKind.h"
#include "position/SerialPortManager.h"
#include "position/UdpTcpHandler.h"
#include "PseudoTerminalPair.h"
#include "shell/NetworkPanel.h"
#include "shell/SerialPortPanel.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

#include <memory>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <QUdpSocket>

// The two GPS panels of the Settings dialog against real devices: a serial cable made
// of pseudo-terminals, and NMEA over UDP from the replay tool.
class TestGpsPanels : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void cleanup()
    {
        // The enumerator is static and shared by every manager, and one test's lambda captures a
        // local list by reference, so it is replaced after each test with one that lists nothing.
        SerialPortManager::setPortEnumerator([] { return QStringList(); });
    }

    void serialPortAppearsAfterRefreshAndIsChosen()
    {
        // m_dir is shared by all tests, so each test names its own settings file.
        AppSettings settings(m_dir.filePath("serial.ini"));
        QStringList listed;
        // Captured by reference, so assigning to listed later changes what refresh sees without
        // installing a new enumerator.
        SerialPortManager::setPortEnumerator([&listed] { return listed; });
        SerialPortManager manager;
        SerialPortPanel panel(settings);
        panel.setManager(&manager);
        // With nothing listed there is still one entry, the blank one at index 0.
        QCOMPARE(panel.entries(), QStringList({QString()}));
        QCOMPARE(panel.statusText(), QString("Not Connected"));

        PseudoTerminalPair cable;
        QVERIFY(cable.start());
        // The entry carries a description in parentheses; only the port name is stored in the
        // settings when it is chosen.
        listed = {cable.programEnd() + " (USB GPS receiver)"};
        panel.refresh();
        // The blank entry plus the cable.
        QCOMPARE(panel.entries().size(), 2);

        panel.choose(1);
        QCOMPARE(settings.selectedSerialPort(), cable.programEnd());
        // The connection is reported asynchronously, so the status is polled until it matches.
        QTRY_COMPARE(panel.statusText(), "Serial port " + manager.gpsPortName() + " connected.");
        // Only the end of the cable's path is compared, because the manager's port name may be
        // shorter than the full path.
        QVERIFY(cable.programEnd().endsWith(manager.gpsPortName()));
        QCOMPARE(panel.currentIndex(), 1);
    }

    void blankPortShowsThatNoDataWasFound()
    {
        AppSettings settings(m_dir.filePath("blank.ini"));
        SerialPortManager manager;
        SerialPortPanel panel(settings);
        panel.setManager(&manager);
        // Index 0 is the blank entry, which ends in "No GPS data found." rather than "Not
        // Connected".
        panel.choose(0);
        QTRY_COMPARE(panel.statusText(), QString("No GPS data found."));
    }

    void portNameLosesItsDescription_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        // Text from the first space on is dropped; a plain path and a blank entry come back
        // unchanged.
        QTest::newRow("with description") << "COM3 (Prolific USB-to-Serial)"
                                          << "COM3";
        QTest::newRow("plain") << "/dev/ttyUSB0"
                               << "/dev/ttyUSB0";
        QTest::newRow("blank") << ""
                               << "";
    }

    void portNameLosesItsDescription()
    {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QCOMPARE(SerialPortPanel::portNameOf(entry), name);
    }

    void connectOverUdpShowsConnectedOnceAFixArrives()
    {
        AppSettings settings(m_dir.filePath("network.ini"));
        UdpTcpHandler handler;
        NetworkPanel panel(settings);
        panel.setHandler(&handler);
        QCOMPARE(panel.statusText(), QString("Not Connected"));

        QUdpSocket probe;
        // Binding port 0 lets the system choose a free port, which is closed again so that the
        // handler can bind it.
        probe.bind(QHostAddress::LocalHost, 0);
        const quint16 port = probe.localPort();
        probe.close();
        panel.chooseUdp();
        QVERIFY(settings.udpSelected() && !settings.tcpSelected());
        QVERIFY(handler.udpSelected());
        panel.editAddress("127.0.0.1");
        panel.editPort(QString::number(port));
        QVERIFY(panel.addressAcceptable() && panel.portAcceptable());
        // The port reaches the settings as soon as the field holds an acceptable value.
        QCOMPARE(settings.ipPort(), int(port));
        panel.connectStream();

        QProcess replay;
        replay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The status becomes "Connected" only once a fix arrives from the replay tool, so it is
        // polled for up to 10 s.
        replay.start(NMEA_REPLAY_EXECUTABLE,
                     {"--udp", QString("127.0.0.1:%1").arg(port), "--rate", "10", "--limit", "20"});
        QVERIFY(replay.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(panel.statusText(), QString("Connected"), 10000);
        replay.kill();
        replay.waitForFinished();
        handler.close();
        // Closing the handler brings the status back at once, with no polling.
        QCOMPARE(panel.statusText(), QString("Not Connected"));
    }

    void unacceptableFieldsKeepTheSettings()
    {
        AppSettings settings(m_dir.filePath("fields.ini"));
        NetworkPanel panel(settings);
        panel.editAddress("10.1.1.7");
        panel.editPort("10110");
        // "10.1.1." lacks an octet and 70000 and 0 lie outside 1 to 65535, so the earlier
        // acceptable values stay in the settings.
        panel.editAddress("10.1.1.");
        panel.editPort("70000");
        QVERIFY(!panel.addressAcceptable());
        QVERIFY(!panel.portAcceptable());
        QCOMPARE(settings.ipv4(), QString("10.1.1.7"));
        QCOMPARE(settings.ipPort(), 10110);
        panel.editPort("0");
        QCOMPARE(settings.ipPort(), 10110);
    }

    // "Connect" with an address or port field that holds nothing acceptable says what is
    // missing and binds nothing; a fresh panel shows the NMEA port 10110, not a placeholder.
    void connectSaysWhatIsMissing_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty address") << ""
                                       << "10110"
                                       << "Give an IPv4 address, such as 127.0.0.1";
        QTest::newRow("half an address") << "10.1.1."
                                         << "10110"
                                         << "Give an IPv4 address, such as 127.0.0.1";
        QTest::newRow("empty port") << "127.0.0.1"
                                    << ""
                                    << "Give a port from 1 to 65535";
        QTest::newRow("port beyond 65535") << "127.0.0.1"
                                           << "70000"
                                           << "Give a port from 1 to 65535";
        QTest::newRow("both given") << "127.0.0.1"
                                    << "10110"
                                    << "";
    }

    void connectSaysWhatIsMissing()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        AppSettings settings(dir.filePath("connect.ini"));
        UdpTcpHandler handler;
        NetworkPanel panel(settings);
        panel.setHandler(&handler);
        // A fresh panel shows 10110 before any edit.
        QCOMPARE(panel.portText(), QString("10110"));
        panel.chooseUdp();
        panel.editAddress(address);
        panel.editPort(port);
        panel.connectStream();
        QCOMPARE(panel.connectProblem(), problem);
        // Any edit clears the problem, even one that repeats the same text.
        panel.editPort(port); // editing again clears the message
        QCOMPARE(panel.connectProblem(), QString());
        handler.close();
    }

    // The panel says what the address names for the chosen protocol.
    void addressKindIsSaid_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("udpText");
        QTest::addColumn<QString>("tcpText");
        using Kind = NetworkAddressKind::Kind;
        const QString group = "Multicast group: joined on every interface";
        const QString groupTcp = "Multicast group: for UDP only";
        const QString unicast = "Unicast: an address of this computer";
        const QString unicastTcp = "Unicast: the server's address";
        QTest::newRow("IEC 61162-450 group")
            << "239.192.0.1" << int(Kind::Multicast) << group << groupTcp;
        QTest::newRow("lowest group") << "224.0.0.0" << int(Kind::Multicast) << group << groupTcp;
        QTest::newRow("highest group")
            << "239.255.255.255" << int(Kind::Multicast) << group << groupTcp;
        QTest::newRow("just below the groups")
            << "223.255.255.255" << int(Kind::Unicast) << unicast << unicastTcp;
        QTest::newRow("just above the groups")
            << "240.0.0.0" << int(Kind::Unicast) << unicast << unicastTcp;
        QTest::newRow("loopback") << "127.0.0.1" << int(Kind::Unicast) << unicast << unicastTcp;
        QTest::newRow("ship's network")
            << "10.1.1.7" << int(Kind::Unicast) << unicast << unicastTcp;
        QTest::newRow("broadcast")
            << "255.255.255.255" << int(Kind::Broadcast) << "Broadcast: received on every interface"
            << "Broadcast: a server on this computer";
        QTest::newRow("any address")
            << "0.0.0.0" << int(Kind::Any) << "Any address of this computer"
            << "A server on this computer";
        // Text that is not an address gives an empty text for both protocols.
        QTest::newRow("not an address") << "10.1.1.x" << int(Kind::Invalid) << ""
                                        << "";
    }

    void addressKindIsSaid()
    {
        QFETCH(QString, address);
        QFETCH(int, kind);
        QFETCH(QString, udpText);
        QFETCH(QString, tcpText);
        QCOMPARE(int(NetworkAddressKind::of(address)), kind);
        QTemporaryDir dir;
        AppSettings settings(dir.filePath("kind.ini"));
        NetworkPanel panel(settings);
        QSignalSpy changed(&panel, &NetworkPanel::addressKindChanged);
        panel.chooseUdp();
        panel.editAddress(address);
        QCOMPARE(panel.addressKindText(), udpText);
        panel.chooseTcp();
        QCOMPARE(panel.addressKindText(), tcpText);
        // Kind texts change with both the address edit and the protocol switch, so the signal
        // fires at least twice.
        QVERIFY(changed.count() >= 2);
    }

    // A multicast group cannot be a TCP server: "Connect" says so and connects nothing.
    void tcpRefusesAMulticastGroup()
    {
        QTemporaryDir dir;
        AppSettings settings(dir.filePath("group.ini"));
        UdpTcpHandler handler;
        NetworkPanel panel(settings);
        panel.setHandler(&handler);
        panel.chooseTcp();
        panel.editAddress("239.192.0.1");
        panel.editPort("60001");
        panel.connectStream();
        QCOMPARE(panel.connectProblem(),
                 QString("A multicast group is for UDP: choose UDP, or give the TCP server's "
                         "address"));
        // The handler refuses the group itself as well, and leaves no reconnect waiting.
        QVERIFY(!handler.bindTCPSocket("239.192.0.1", 60001));
        QVERIFY(!handler.reconnectPending());
    }

    // What the receiver says reaches the diagnostic log of the program, once per stream.
    void receiverNoticesReachTheLog()
    {
        CoreFixture f;
        f.core.runStartupWork();
        UdpTcpHandler handler;
        // The handler is attached to the core's own network panel; the log entries checked below
        // come from the core's log.
        f.core.networkPanel().setHandler(&handler);
        QSignalSpy logged(&f.core.log(), &DiagnosticLog::entryLogged);
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        const quint16 port = probe.localPort();
        probe.close();
        QVERIFY(handler.bindSocket("127.0.0.1", port));
        QUdpSocket sender;
        const QByteArray ais = "!AIVDM,1,1,,A,15M67FC000G?ufbE`FepT@3n00Sa,0*00\r\n";
        const QByteArray gga =
            "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        // Three AIS sentences arrive over two datagrams, each datagram ending in a GGA sentence
        // that gives one fix.
        sender.writeDatagram(ais + ais + gga, QHostAddress::LocalHost, port);
        sender.writeDatagram(ais + gga, QHostAddress::LocalHost, port);
        // Two fixes mean that both datagrams were read before the log is checked.
        QTRY_COMPARE(fixes.count(), 2);
        QStringList aisEntries;
        // Each spy entry holds the signal's arguments: the level first, then the text.
        for (const QList<QVariant>& entry : logged) {
            if (entry.at(1).toString().startsWith("AIS")) {
                aisEntries << entry.at(0).toString() + ": " + entry.at(1).toString();
            }
        }
        // One entry for three AIS sentences: the notice is given once per stream.
        QCOMPARE(aisEntries, QStringList({"INFO: AIS sentences in the NMEA stream are ignored: "
                                          "the ship's position comes from its GNSS sentences"}));
        handler.close();
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestGpsPanels)
#include "tst_GpsPanels.moc"
