#include "MessageCapture.h"
#include "position/NmeaLineBuffer.h"
#include "position/UdpTcpHandler.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <QUdpSocket>

namespace {

const QByteArray gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const QByteArray rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
const QByteArray gsv = "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74";

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

float speedOf(const QList<QVariant>& signalArguments)
{
    return signalArguments.first().value<LocationHandler::Location>().speed;
}

} // namespace

class TestUdpTcpHandler : public QObject
{
    Q_OBJECT

    void sendDatagram(const QByteArray& bytes, quint16 port)
    {
        QUdpSocket sender;
        sender.writeDatagram(bytes, QHostAddress::LocalHost, port);
    }

private slots:
    void udpDatagramsBecomeFixes()
    {
        UdpTcpHandler handler;
        const quint16 port = freeUdpPort();
        QVERIFY(handler.bindSocket("127.0.0.1", port));
        handler.bindSocket("127.0.0.1", port); // a second bind adds no second delivery
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        QSignalSpy relayed(LocationHandler::instance(), &LocationHandler::locationChanged);
        QSignalSpy state(&handler, &UdpTcpHandler::ipDataStateChange);

        sendDatagram(gga, port);
        QTRY_COMPARE(fixes.count(), 1);
        QVERIFY(handler.dataReceived());
        QCOMPARE(state.count(), 1);
        QCOMPARE(relayed.count(), 1);

        sendDatagram(gga, port);
        QTRY_COMPARE(fixes.count(), 2);
        QCOMPARE(state.count(), 1);
        QCOMPARE(relayed.count(), 2);

        handler.close();
        QVERIFY(!handler.dataReceived());
        QCOMPARE(state.count(), 2);
    }

    // Another port: the old one is given up, fixes come on the new one.
    void rebindingMovesToTheNewPort()
    {
        UdpTcpHandler handler;
        const quint16 first = freeUdpPort();
        QVERIFY(handler.bindSocket("127.0.0.1", first));
        quint16 second = freeUdpPort();
        while (second == first) {
            second = freeUdpPort();
        }
        QVERIFY(handler.bindSocket("127.0.0.1", second));
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        sendDatagram(gga, second);
        QTRY_COMPARE(fixes.count(), 1);
        QUdpSocket other;
        QVERIFY(other.bind(QHostAddress::LocalHost, first)); // free again
    }

    void severalSentencesInOneDatagram_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QList<float>>("speeds");

        QTest::newRow("RMC, blank, GGA") << rmc + " " + gga << QList<float>{22.4f, -999.0f};
        QTest::newRow("lines") << gga + "\r\n" + rmc + "\r\n" << QList<float>{-999.0f, 22.4f};
        QTest::newRow("lines and other sentences")
            << gsv + "\r\n" + rmc + "\n" + gsv + "\n" + gga << QList<float>{22.4f, -999.0f};
        QTest::newRow("only a GSV") << gsv << QList<float>{};
        QTest::newRow("bad checksum") << gga.left(gga.size() - 1) + "8" << QList<float>{};
        QTest::newRow("zero byte ends the text")
            << gga + QByteArray(1, '\0') + " " + rmc << QList<float>{-999.0f};
    }

    void severalSentencesInOneDatagram()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QList<float>, speeds);

        UdpTcpHandler handler;
        const quint16 port = freeUdpPort();
        QVERIFY(handler.bindSocket("127.0.0.1", port));
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        sendDatagram(datagram, port);
        sendDatagram(gga, port); // a marker: everything before it has been taken in
        QTRY_COMPARE(fixes.count(), speeds.size() + 1);
        for (int i = 0; i < speeds.size(); ++i) {
            QCOMPARE(speedOf(fixes.at(i)), speeds.at(i));
        }
    }

    void broadcastAddressBindsEveryInterface()
    {
        UdpTcpHandler handler;
        const quint16 port = freeUdpPort();
        QVERIFY(handler.bindSocket("255.255.255.255", port));
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        sendDatagram(gga, port);
        QTRY_COMPARE(fixes.count(), 1);
    }

    void portsBeyondSixteenBitsAreRefused()
    {
        UdpTcpHandler handler;
        QVERIFY(!handler.bindSocket("127.0.0.1", 70000));
        QVERIFY(!handler.bindTCPSocket("127.0.0.1", 70000));
    }

    void tcpStreamIsReadInLines()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        UdpTcpHandler handler;
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        QVERIFY(handler.bindTCPSocket("127.0.0.1", server.serverPort()));
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket* client = server.nextPendingConnection();
        QTRY_VERIFY(handler.isConnected());

        // A sentence split over two writes is joined.
        client->write(rmc.left(30));
        client->flush();
        QTest::qWait(100);
        QCOMPARE(fixes.count(), 0);
        client->write(rmc.mid(30) + "\r\n");
        QTRY_COMPARE(fixes.count(), 1);
        QCOMPARE(speedOf(fixes.at(0)), 22.4f);

        // Several lines in one write all count.
        client->write(gga + "\r\n" + gsv + "\r\n" + rmc + "\r\n");
        QTRY_COMPARE(fixes.count(), 3);
        QCOMPARE(speedOf(fixes.at(1)), -999.0f);
        QCOMPARE(speedOf(fixes.at(2)), 22.4f);
    }

    void tcpReconnectsAfterTheServerClosed()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        UdpTcpHandler handler;
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        // An address naming no host in particular means this computer.
        QVERIFY(handler.bindTCPSocket("", server.serverPort()));
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket* first = server.nextPendingConnection();
        first->write(gga + "\n");
        QTRY_COMPARE(fixes.count(), 1);
        QVERIFY(handler.isConnected());
        first->disconnectFromHost();
        QTRY_VERIFY(!handler.isConnected()); // the server hung up
        QTest::qWait(200);                   // the handler's socket goes away with the connection

        MessageCapture output;
        QVERIFY(handler.bindTCPSocket("127.0.0.1", server.serverPort()));
        QVERIFY(output.contains("CRITICAL: The socket was deleted while we were waiting!"));
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket* second = server.nextPendingConnection();
        second->write(gga + "\n");
        QTRY_COMPARE(fixes.count(), 2);
    }

    void connectingAgainKeepsAWorkingSocket()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        UdpTcpHandler handler;
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        QVERIFY(handler.bindTCPSocket("127.0.0.1", server.serverPort()));
        QVERIFY(server.waitForNewConnection(5000));
        QTRY_VERIFY(handler.isConnected());
        QVERIFY(handler.bindTCPSocket("127.0.0.1", server.serverPort()));
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket* latest = nullptr;
        while (QTcpSocket* next = server.nextPendingConnection()) {
            latest = next;
        }
        QTest::qWait(100);
        latest->write(gga + "\n");
        QTRY_COMPARE(fixes.count(), 1);
    }

    void lineBufferDropsEndlessPartialLines()
    {
        NmeaLineBuffer buffer;
        QCOMPARE(buffer.append("$GPGGA,1"), QStringList());
        QCOMPARE(buffer.append("23\r\n\r\n$GPRMC"), QStringList({"$GPGGA,123"}));
        QCOMPARE(buffer.append(QByteArray(5000, 'x')), QStringList());
        QCOMPARE(buffer.pendingBytes(), 0);
        QCOMPARE(buffer.append("tail\n"), QStringList({"tail"}));
    }
};

QTEST_GUILESS_MAIN(TestUdpTcpHandler)
#include "tst_UdpTcpHandler.moc"
