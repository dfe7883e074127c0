#include "position/SerialPortManager.h"
#include "position/UdpTcpHandler.h"
#include "PseudoTerminalPair.h"
#include "shell/NetworkPanel.h"
#include "shell/SerialPortPanel.h"
#include "store/AppSettings.h"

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
        SerialPortManager::setPortEnumerator([] { return QStringList(); });
    }

    void serialPortAppearsAfterRefreshAndIsChosen()
    {
        AppSettings settings(m_dir.filePath("serial.ini"));
        QStringList listed;
        SerialPortManager::setPortEnumerator([&listed] { return listed; });
        SerialPortManager manager;
        SerialPortPanel panel(settings);
        panel.setManager(&manager);
        QCOMPARE(panel.entries(), QStringList({QString()}));
        QCOMPARE(panel.statusText(), QString("Not Connected"));

        PseudoTerminalPair cable;
        QVERIFY(cable.start());
        listed = {cable.programEnd() + " (USB GPS receiver)"};
        panel.refresh();
        QCOMPARE(panel.entries().size(), 2);

        panel.choose(1);
        QCOMPARE(settings.selectedSerialPort(), cable.programEnd());
        QTRY_COMPARE(panel.statusText(), "Serial port " + manager.gpsPortName() + " connected.");
        QVERIFY(cable.programEnd().endsWith(manager.gpsPortName()));
        QCOMPARE(panel.currentIndex(), 1);
    }

    void blankPortShowsThatNoDataWasFound()
    {
        AppSettings settings(m_dir.filePath("blank.ini"));
        SerialPortManager manager;
        SerialPortPanel panel(settings);
        panel.setManager(&manager);
        panel.choose(0);
        QTRY_COMPARE(panel.statusText(), QString("No GPS data found."));
    }

    void portNameLosesItsDescription_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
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
        probe.bind(QHostAddress::LocalHost, 0);
        const quint16 port = probe.localPort();
        probe.close();
        panel.chooseUdp();
        QVERIFY(settings.udpSelected() && !settings.tcpSelected());
        QVERIFY(handler.udpSelected());
        panel.editAddress("127.0.0.1");
        panel.editPort(QString::number(port));
        QVERIFY(panel.addressAcceptable() && panel.portAcceptable());
        QCOMPARE(settings.ipPort(), int(port));
        panel.connectStream();

        QProcess replay;
        replay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        replay.start(NMEA_REPLAY_EXECUTABLE,
                     {"--udp", QString("127.0.0.1:%1").arg(port), "--rate", "10", "--limit", "20"});
        QVERIFY(replay.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(panel.statusText(), QString("Connected"), 10000);
        replay.kill();
        replay.waitForFinished();
        handler.close();
        QCOMPARE(panel.statusText(), QString("Not Connected"));
    }

    void unacceptableFieldsKeepTheSettings()
    {
        AppSettings settings(m_dir.filePath("fields.ini"));
        NetworkPanel panel(settings);
        panel.editAddress("10.1.1.7");
        panel.editPort("10110");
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
        QCOMPARE(panel.portText(), QString("10110"));
        panel.chooseUdp();
        panel.editAddress(address);
        panel.editPort(port);
        panel.connectStream();
        QCOMPARE(panel.connectProblem(), problem);
        panel.editPort(port); // editing again clears the message
        QCOMPARE(panel.connectProblem(), QString());
        handler.close();
    }
};

QTEST_GUILESS_MAIN(TestGpsPanels)
#include "tst_GpsPanels.moc"
