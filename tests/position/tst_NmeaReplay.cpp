#include "position/PositionHub.h"
#include "position/SerialPortManager.h"
#include "position/UdpTcpHandler.h"
#include "PseudoTerminalPair.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <QUdpSocket>

// The replay tool, as a user runs it at the dock, moves the hub's position through
// the real receivers.
class TestNmeaReplay : public QObject
{
    Q_OBJECT

    QProcess replay;
    PositionHub hub{*LocationHandler::instance()};

    void startReplay(const QStringList& arguments)
    {
        replay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        replay.start(QStringLiteral(NMEA_REPLAY_EXECUTABLE), arguments);
        QVERIFY(replay.waitForStarted(5000));
    }

private slots:
    void cleanup()
    {
        replay.kill();
        replay.waitForFinished(3000);
    }

    void syntheticCruiseOverUdp()
    {
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        const quint16 port = probe.localPort();
        probe.close();
        UdpTcpHandler handler;
        QVERIFY(handler.bindSocket("127.0.0.1", port));
        QSignalSpy moves(&hub, &PositionHub::currentPositionChanged);

        startReplay({"--udp", QString("127.0.0.1:%1").arg(port), "--rate", "10", "--limit", "20"});
        QTRY_VERIFY_WITH_TIMEOUT(moves.count() >= 4, 10000);
        const QGeoCoordinate position = hub.currentPosition();
        QVERIFY(qAbs(position.latitude() - 57.15) < 0.1);
        QVERIFY(qAbs(position.longitude() + 170.25) < 0.1);
        QCOMPARE(hub.vesselSpeedSource(), QString("gps"));
        QVERIFY(hub.isReceivingLocations());
    }

    void sampleLogIntoASerialPort()
    {
        PseudoTerminalPair cable;
        QVERIFY(cable.start());
        SerialPortManager manager;
        QVERIFY(manager.open(cable.programEnd()));
        QSignalSpy fixes(&manager, &SerialPortManager::sendLocation);

        startReplay({"--serial", cable.deviceEnd(), "--rate", "20", "--limit", "10",
                     PELAGRIN_SOURCE_DIR "/tools/nmea-replay/samples/bering-sea-cruise.nmea"});
        QTRY_VERIFY_WITH_TIMEOUT(fixes.count() >= 10, 10000);
        QVERIFY(qAbs(hub.currentPosition().latitude() - 57.15) < 0.1);
    }
};

QTEST_GUILESS_MAIN(TestNmeaReplay)
#include "tst_NmeaReplay.moc"
