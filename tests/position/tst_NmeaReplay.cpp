/*
 * Tests that run the nmea-replay executable as a child process and check what the position code
 * receives from it. The tool's data goes over UDP (unicast or multicast, optionally with tag
 * blocks), or from a log file, or into a pseudo-terminal serial port. It is received by a
 * UdpTcpHandler or SerialPortManager built in the test, and the checks are made on their signals
 * and on the hub's position. One QProcess and one PositionHub are members, so they outlive each
 * test function, and cleanup stops the tool after each one. Other rows check the tool's argument
 * refusals and its exit timing without any receiver in the app.
 */
#include "position/PositionHub.h"
#include "position/SerialPortManager.h"
#include "position/UdpTcpHandler.h"
#include "PseudoTerminalPair.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <QUdpSocket>

// The replay tool, as a user runs it at the dock, moves the hub's position through
// the real receivers.
class TestNmeaReplay : public QObject
{
    Q_OBJECT

    QProcess replay;
    // Built on the shared LocationHandler instance; the tests read its position, speed source and
    // receiving state after fixes arrive.
    PositionHub hub{*LocationHandler::instance()};

    // Starts the tool with the given arguments and fails the test if it has not started within
    // five seconds.
    void startReplay(const QStringList& arguments)
    {
        // The tool's stderr goes straight to the test's output, so its messages show up beside a
        // failure.
        replay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        replay.start(QStringLiteral(NMEA_REPLAY_EXECUTABLE), arguments);
        QVERIFY(replay.waitForStarted(5000));
    }

private slots:
    // QtTest runs this after every test function, so a replay still sending cannot feed the next
    // test.
    void cleanup()
    {
        replay.kill();
        replay.waitForFinished(3000);
    }

    void syntheticCruiseOverUdp()
    {
        // Binding to port 0 lets the system pick a free port. The probe is closed at once so the
        // handler can bind the same port.
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        const quint16 port = probe.localPort();
        probe.close();
        UdpTcpHandler handler;
        QVERIFY(handler.bindSocket("127.0.0.1", port));
        QSignalSpy moves(&hub, &PositionHub::currentPositionChanged);

        // Without a log file the tool plays its own cruise; the checks below expect it near 57.15
        // N, 170.25 W. At rate 10, the 20-second limit should take about two seconds.
        startReplay({"--udp", QString("127.0.0.1:%1").arg(port), "--rate", "10", "--limit", "20"});
        // Four position changes show a stream of fixes, not one stray sentence.
        QTRY_VERIFY_WITH_TIMEOUT(moves.count() >= 4, 10000);
        const QGeoCoordinate position = hub.currentPosition();
        QVERIFY(qAbs(position.latitude() - 57.15) < 0.1);
        QVERIFY(qAbs(position.longitude() + 170.25) < 0.1);
        // The vessel speed must come from the replayed fixes, reported as "gps".
        QCOMPARE(hub.vesselSpeedSource(), QString("gps"));
        QVERIFY(hub.isReceivingLocations());
    }

    // The replay as a ship's network sends: a tag block before every line, to a multicast
    // group, from a GLONASS-only receiver. The receiver joined to the group moves the hub.
    void tagBlocksToAMulticastGroup()
    {
        const QHostAddress group("239.192.0.1");
        // The last loopback interface that is up is chosen for both the capability probe and the
        // tool's --multicast-interface.
        QNetworkInterface loopback;
        for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
            if (interface.flags().testFlag(QNetworkInterface::IsLoopBack) &&
                interface.flags().testFlag(QNetworkInterface::IsUp)) {
                loopback = interface;
            }
        }
        QUdpSocket probe;
        // The probe checks that this machine can join the group on loopback at all. If it cannot,
        // the test is skipped rather than failed.
        QVERIFY(probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0, QUdpSocket::ShareAddress));
        if (!loopback.isValid() || !probe.joinMulticastGroup(group, loopback)) {
            QSKIP("this machine cannot join a multicast group on a loopback interface");
        }
        const quint16 port = probe.localPort();
        probe.close();
        UdpTcpHandler handler;
        QVERIFY(handler.bindSocket(group.toString(), port));
        QSignalSpy moves(&hub, &PositionHub::currentPositionChanged);

        startReplay({"--udp", QString("%1:%2").arg(group.toString()).arg(port),
                     "--multicast-interface", loopback.name(), "--tag-blocks", "GP0001", "--talker",
                     "GL", "--rate", "10", "--limit", "20"});
        QTRY_VERIFY_WITH_TIMEOUT(moves.count() >= 4, 10000);
        const QGeoCoordinate position = hub.currentPosition();
        QVERIFY(qAbs(position.latitude() - 57.15) < 0.1);
        QVERIFY(qAbs(position.longitude() + 170.25) < 0.1);
        QCOMPARE(hub.vesselSpeedSource(), QString("gps"));
        // No rejected lines means every tag block and sentence the GL-talker replay sent passed
        // its checksums.
        QCOMPARE(handler.linesOf(NmeaStreamLine::Kind::Rejected), 0);
    }

    // A log of a ship's network, with tag blocks and AIS, is played whole: every line goes
    // out, the fixes come through and the AIS is left aside.
    void logWithTagBlocksAndAisIsPlayedWhole()
    {
        QTemporaryDir dir;
        QFile log(dir.filePath("bridge.nmea"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        // A tag block before the GGA, an AIS line, then a tag block before the RMC, each line
        // ending in CR LF.
        log.write("\\s:GP0001,c:1797550260*26\\"
                  "$GPGGA,113648.00,5709.0000,N,17015.0000,W,1,09,0.9,12.0,M,8.5,M,,*70\r\n"
                  "!AIVDM,1,1,,A,15M67FC000G?ufbE`FepT@3n00Sa,0*5F\r\n"
                  "\\s:GP0001,c:1797550261*27\\"
                  "$GPRMC,113649.00,A,5709.0000,N,17015.0000,W,10.0,45.0,161226,,,A*4D\r\n");
        log.close();
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        const quint16 port = probe.localPort();
        probe.close();
        UdpTcpHandler handler;
        QVERIFY(handler.bindSocket("127.0.0.1", port));
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        startReplay({"--udp", QString("127.0.0.1:%1").arg(port), "--rate", "20", log.fileName()});
        // The GGA and the RMC each give one fix; the AIS line gives none.
        QTRY_COMPARE_WITH_TIMEOUT(fixes.count(), 2, 10000);
        // The AIS line is counted as encapsulated, not rejected.
        QCOMPARE(handler.linesOf(NmeaStreamLine::Kind::Encapsulated), 1);
        QCOMPARE(handler.linesOf(NmeaStreamLine::Kind::Rejected), 0);
    }

    // A rate or limit it cannot play by is refused at once: one line on stderr, status 2.
    void refusesARateOrLimitItCannotPlayBy_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString rate = "nmea-replay: --rate needs a positive number";
        const QString limit = "nmea-replay: --limit needs a whole number of seconds";
        QTest::newRow("rate 0") << QStringList{"--rate", "0"} << rate;
        QTest::newRow("rate negative") << QStringList{"--rate=-2"} << rate;
        QTest::newRow("rate a word") << QStringList{"--rate", "abc"} << rate;
        QTest::newRow("rate NaN") << QStringList{"--rate", "nan"} << rate;
        QTest::newRow("rate infinite") << QStringList{"--rate", "inf"} << rate;
        QTest::newRow("rate empty") << QStringList{"--rate", ""} << rate;
        QTest::newRow("limit negative") << QStringList{"--limit=-3"} << limit;
        QTest::newRow("limit a fraction") << QStringList{"--limit", "2.5"} << limit;
        QTest::newRow("limit a word") << QStringList{"--limit", "ten"} << limit;
    }

    void refusesARateOrLimitItCannotPlayBy()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
        // Standard error is kept separate here so it can be read and checked, instead of forwarded
        // as in startReplay.
        replay.setProcessChannelMode(QProcess::SeparateChannels);
        replay.start(QStringLiteral(NMEA_REPLAY_EXECUTABLE),
                     QStringList{"--udp", QString("127.0.0.1:%1").arg(receiver.localPort())} +
                         arguments);
        // The tool should exit at once, long before this wait runs out.
        QVERIFY(replay.waitForFinished(10000));
        QCOMPARE(replay.exitCode(), 2);
        const QString error = QString::fromUtf8(replay.readAllStandardError());
        QVERIFY2(error.startsWith(message), qPrintable(error));
        // Exactly one newline means the refusal is a single line.
        QCOMPARE(error.count('\n'), 1);
        QVERIFY(replay.readAllStandardOutput().isEmpty());
        // Checking for datagrams confirms the tool sent nothing before it refused.
        QVERIFY(!receiver.hasPendingDatagrams());
    }

    // The replay ends as soon as its last second is sent, the limit's or the log's: at a
    // rate of one second of data every 50 seconds, waiting for a next one would show.
    void endsWithItsLastSecond_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("seconds");
        QTest::newRow("limit 1, slow") << QStringList{"--rate", "0.02", "--limit", "1"} << 1;
        QTest::newRow("limit 3") << QStringList{"--rate", "20", "--limit", "3"} << 3;
        QTest::newRow("log of one second, slow") << QStringList{"--rate", "0.02", "LOG"} << 1;
        QTest::newRow("log looped, limit 3")
            << QStringList{"--rate", "20", "--loop", "--limit", "3", "LOG"} << 3;
    }

    void endsWithItsLastSecond()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, seconds);
        QTemporaryDir dir;
        QFile log(dir.filePath("one-second.nmea"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        // Both sentences carry 113648.00, so the log holds one second of data.
        log.write("$GPGGA,113648.00,5709.0000,N,17015.0000,W,1,09,0.9,12.0,M,8.5,M,,*70\r\n"
                  "$GPRMC,113648.00,A,5709.0000,N,17015.0000,W,10.0,45.0,161226,,,A*4C\r\n");
        log.close();
        // Rows that play the log name it LOG; here the placeholder is swapped for the temporary
        // file's path.
        arguments.replaceInStrings("LOG", log.fileName());
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
        QSignalSpy finished(&replay, &QProcess::finished);
        startReplay(QStringList{"--udp", QString("127.0.0.1:%1").arg(receiver.localPort())} +
                    arguments);
        // At rate 0.02 a second of data takes 50 seconds, so waiting for a next second would
        // overrun this 20-second wait.
        QVERIFY(finished.wait(20000));
        QCOMPARE(replay.exitStatus(), QProcess::NormalExit);
        QCOMPARE(replay.exitCode(), 0);
        int datagrams = 0;
        // Datagrams are drained until none arrive for a second.
        while (receiver.waitForReadyRead(1000) || receiver.hasPendingDatagrams()) {
            while (receiver.hasPendingDatagrams()) {
                // Each second's datagram must start with the GGA. With the count below equal to
                // the seconds played, each second goes out as one datagram.
                QVERIFY(receiver.receiveDatagram().data().startsWith("$GPGGA"));
                ++datagrams;
            }
        }
        QCOMPARE(datagrams, seconds);
    }

    void sampleLogIntoASerialPort()
    {
        // The tool writes to one end of the pseudo-terminal pair and the manager reads the other,
        // standing in for a serial cable.
        PseudoTerminalPair cable;
        QVERIFY(cable.start());
        SerialPortManager manager;
        QVERIFY(manager.open(cable.programEnd()));
        QSignalSpy fixes(&manager, &SerialPortManager::sendLocation);

        startReplay({"--serial", cable.deviceEnd(), "--rate", "20", "--limit", "10",
                     PELAGRIN_SOURCE_DIR "/tools/nmea-replay/samples/bering-sea-cruise.nmea"});
        // At rate 20, ten seconds of the sample log arrive in about half a second; at least ten
        // fixes are expected within the 10-second wait.
        QTRY_VERIFY_WITH_TIMEOUT(fixes.count() >= 10, 10000);
        QVERIFY(qAbs(hub.currentPosition().latitude() - 57.15) < 0.1);
    }
};

QTEST_GUILESS_MAIN(TestNmeaReplay)
#include "tst_NmeaReplay.moc"
