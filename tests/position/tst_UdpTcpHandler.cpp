/*
 * Exercises UdpTcpHandler over loopback. Datagrams are sent to a port it has bound, or a local
 * QTcpServer serves it as a TCP client, and QSignalSpy records the fixes, notices and reconnection
 * pauses it emits. ReconnectBackoff, which the handler is given for its pauses, and NmeaLineBuffer
 * are also tested on their own. Most checks wait with QTRY because delivery goes through the event
 * loop. A trailing known sentence often marks that everything sent before it has been handled.
 */
#include "MessageCapture.h"
#include "NmeaTestLines.h"
#include "position/NmeaLineBuffer.h"
#include "position/UdpTcpHandler.h"

#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <QUdpSocket>

namespace {

// Sentences without line ends, so tests can join them with whatever separator they check. GGA
// yields a fix with speed -999, RMC one with speed 22.4, and GSV no fix.
const QByteArray gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const QByteArray rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
const QByteArray gsv = "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74";

// Binding to port 0 lets the system pick a free port. The probe is destroyed on return, so the
// port is unbound again for the test to use.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// The same for TCP: the port chosen for a listener on port 0 is freed when the server is
// destroyed. It serves as a port nobody listens on until a test starts a server there.
quint16 freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Returns the first loopback interface that is up, or an invalid QNetworkInterface if there is
// none; the multicast test skips in that case.
QNetworkInterface loopbackInterface()
{
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack) &&
            interface.flags().testFlag(QNetworkInterface::IsUp)) {
            return interface;
        }
    }
    return QNetworkInterface();
}

// The levels of the notices the spy saw, in order.
QStringList levelsOf(const QSignalSpy& notices)
{
    // The first argument of each notice signal is its level, such as INFO or WARNING; the second
    // is its text.
    QStringList levels;
    for (const QList<QVariant>& notice : notices) {
        levels << notice.at(0).toString();
    }
    return levels;
}

float speedOf(const QList<QVariant>& signalArguments)
{
    // The first argument of sendLocation is a Location. GGA fixes carry speed -999 and RMC ones
    // 22.4, which tells the two sentences apart in the checks.
    return signalArguments.first().value<LocationHandler::Location>().speed;
}

} // namespace

class TestUdpTcpHandler : public QObject
{
    Q_OBJECT

    void sendDatagram(const QByteArray& bytes, quint16 port)
    {
        // A fresh, unbound socket for each datagram; the system gives it a port on the first
        // write.
        QUdpSocket sender;
        sender.writeDatagram(bytes, QHostAddress::LocalHost, port);
    }

private slots:
    void udpDatagramsBecomeFixes()
    {
        UdpTcpHandler handler;
        const quint16 port = freeUdpPort();
        QVERIFY(handler.bindSocket("127.0.0.1", port));
        // The result of the second bind is not checked. What matters is that one datagram still
        // gives one fix.
        handler.bindSocket("127.0.0.1", port); // a second bind adds no second delivery
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        QSignalSpy relayed(LocationHandler::instance(), &LocationHandler::locationChanged);
        // ipDataStateChange fires on the first data received and again on close, not for every
        // datagram.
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
        // The probe may get back the same port, so ask again until it differs.
        while (second == first) {
            second = freeUdpPort();
        }
        QVERIFY(handler.bindSocket("127.0.0.1", second));
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        sendDatagram(gga, second);
        QTRY_COMPARE(fixes.count(), 1);
        QUdpSocket other;
        // Binding the first port again without ShareAddress succeeds only if the handler has given
        // it up.
        QVERIFY(other.bind(QHostAddress::LocalHost, first)); // free again
    }

    void severalSentencesInOneDatagram_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QList<float>>("speeds");

        // One datagram, several sentences. A blank or a line end separates them, GSV gives no fix,
        // a sentence at the end of the datagram without a line end still counts, and text after a
        // zero byte is ignored. Each list gives the speeds of the expected fixes, in order.
        QTest::newRow("RMC, blank, GGA") << rmc + " " + gga << QList<float>{22.4f, -999.0f};
        QTest::newRow("lines") << gga + "\r\n" + rmc + "\r\n" << QList<float>{-999.0f, 22.4f};
        QTest::newRow("lines and other sentences")
            << gsv + "\r\n" + rmc + "\n" + gsv + "\n" + gga << QList<float>{22.4f, -999.0f};
        QTest::newRow("only a GSV") << gsv << QList<float>{};
        // The last checksum digit is changed from 7 to 8, so the sentence fails its check.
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
        // The test relies on datagrams arriving in the order sent. Once the marker's fix arrives,
        // the first datagram has been handled, and the fixes are its expected ones plus one.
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
        // 70000 does not fit in a 16-bit port number; both kinds of bind return false for it.
        QVERIFY(!handler.bindSocket("127.0.0.1", 70000));
        QVERIFY(!handler.bindTCPSocket("127.0.0.1", 70000));
    }

    void tcpStreamIsReadInLines()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        UdpTcpHandler handler;
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        // The handler connects out as a client to the test's server, and the test writes on the
        // server's side of that connection.
        QVERIFY(handler.bindTCPSocket("127.0.0.1", server.serverPort()));
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket* client = server.nextPendingConnection();
        QTRY_VERIFY(handler.isConnected());

        // A sentence split over two writes is joined.
        client->write(rmc.left(30));
        // The first 30 bytes alone, flushed and given 100 ms, must not give a fix: the handler
        // holds the partial line until its end comes.
        client->flush();
        QTest::qWait(100);
        QCOMPARE(fixes.count(), 0);
        client->write(rmc.mid(30) + "\r\n");
        QTRY_COMPARE(fixes.count(), 1);
        QCOMPARE(speedOf(fixes.at(0)), 22.4f);

        // Several lines in one write all count.
        client->write(gga + "\r\n" + gsv + "\r\n" + rmc + "\r\n");
        // GGA, GSV and RMC in one write: GSV gives no fix, and GGA and RMC become fixes two and
        // three, in that order.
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
        // Binding again after the connection is gone logs this message. The test expects it, and a
        // new connection must still follow.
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
        // A second bind to the same server while connected opens another connection. The last
        // pending one on the server side is the one the handler reads, and data written on it must
        // arrive.
        QVERIFY(handler.bindTCPSocket("127.0.0.1", server.serverPort()));
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket* latest = nullptr;
        while (QTcpSocket* next = server.nextPendingConnection()) {
            latest = next;
        }
        // Gives the handler time to settle on its new socket before the write.
        QTest::qWait(100);
        latest->write(gga + "\n");
        QTRY_COMPARE(fixes.count(), 1);
    }

    // A multicast group is joined on every interface that can receive it, loopback included:
    // a sender on this computer reaches the receiver, and a second receiver of the group on
    // the same computer, through the loopback interface.
    void multicastGroupOnLoopback()
    {
        const QHostAddress group("239.192.0.1");
        const QNetworkInterface loopback = loopbackInterface();
        if (!loopback.isValid()) {
            QSKIP("this machine has no loopback interface that is up");
        }
        // A throwaway socket checks whether this machine can join the group on loopback. If it
        // cannot, the test is skipped rather than failed.
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0, QUdpSocket::ShareAddress));
        if (!probe.joinMulticastGroup(group, loopback)) {
            QSKIP(qPrintable("this machine cannot join a multicast group on its loopback "
                             "interface: " +
                             probe.errorString()));
        }
        probe.close();

        const quint16 port = freeUdpPort();
        UdpTcpHandler handler;
        UdpTcpHandler neighbour;
        QVERIFY(handler.bindSocket(group.toString(), port));
        QVERIFY(neighbour.bindSocket(group.toString(), port)); // the port is shared
        QVERIFY2(handler.multicastInterfaces().contains(loopback.name()),
                 qPrintable(handler.multicastInterfaces().join(',')));
        // Every interface that is up, can multicast and has an address must be among the joined
        // ones, not only loopback.
        for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
            if (interface.flags().testFlag(QNetworkInterface::IsUp) &&
                interface.flags().testFlag(QNetworkInterface::CanMulticast) &&
                !interface.addressEntries().isEmpty()) {
                QVERIFY2(handler.multicastInterfaces().contains(interface.name()),
                         qPrintable(interface.name()));
            }
        }
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        QSignalSpy neighbourFixes(&neighbour, &UdpTcpHandler::sendLocation);

        QUdpSocket sender;
        QVERIFY(sender.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
        // Multicast loopback lets receivers on this computer get the datagrams, TTL 1 keeps them
        // off other networks, and they go out on the loopback interface.
        sender.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
        sender.setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
        sender.setMulticastInterface(loopback);
        // Only the first send may fail because of the machine, which skips the test; the second
        // must then succeed.
        if (sender.writeDatagram(gga + "\r\n", group, port) < 0) {
            QSKIP(qPrintable("this machine cannot send to a multicast group on its loopback "
                             "interface: " +
                             sender.errorString()));
        }
        QVERIFY(sender.writeDatagram(rmc + "\r\n", group, port) > 0);
        // Both receivers get both sentences, GGA then RMC, as the speeds below show.
        QTRY_COMPARE_WITH_TIMEOUT(fixes.count(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(neighbourFixes.count(), 2, 10000);
        QCOMPARE(speedOf(fixes.at(0)), -999.0f);
        QCOMPARE(speedOf(fixes.at(1)), 22.4f);

        handler.close();
        // close leaves every group, so the list of joined interfaces is empty.
        QVERIFY(handler.multicastInterfaces().isEmpty());
    }

    // Datagrams of a ship's network: a header, tag blocks, AIS between the position
    // sentences. The fixes come through; AIS is counted and said once; a line with a broken
    // tag block is dropped, counted and said once.
    void shipNetworkDatagrams()
    {
        using namespace NmeaTestLines;
        // The six-byte header that begins each datagram here, its zero byte included by the
        // explicit length.
        const QByteArray header("UdPbC\0", 6);
        const QString block = tagBlock("s:GP0001,n:1,c:1700000000");
        QString broken = block;
        // Changes the block's second-to-last character to the other of 'A' and 'B', so the block
        // fails its check while keeping its form.
        broken[broken.size() - 2] = broken.at(broken.size() - 2) == 'A' ? 'B' : 'A';
        const QByteArray ais =
            (tagBlock("s:AI0001") + sentence("!", "AIVDM,1,1,,A,15M67FC000G?ufbE`FepT@3n00Sa,0"))
                .toLatin1();

        UdpTcpHandler handler;
        const quint16 port = freeUdpPort();
        QVERIFY(handler.bindSocket("127.0.0.1", port));
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        QSignalSpy notices(&handler, &UdpTcpHandler::notice);
        sendDatagram(header + block.toLatin1() + gga + "\r\n", port);
        sendDatagram(header + ais + "\r\n", port);
        sendDatagram(header + ais + "\r\n" + block.toLatin1() + rmc + "\r\n" + ais + "\r\n", port);
        sendDatagram(header + broken.toLatin1() + gga + "\r\n", port);
        sendDatagram(header + broken.toLatin1() + gga + "\r\n", port);
        // This fix is the marker: when fixes reach 3, all datagrams before it have been handled.
        // The fixes are the first GGA, the RMC of the third datagram (speed 22.4) and this GGA.
        // One AIS line in the second datagram and two in the third make 3 encapsulated lines, and
        // the two broken blocks make 2 rejected ones.
        sendDatagram(header + block.toLatin1() + gga + "\r\n", port); // the last one
        QTRY_COMPARE(fixes.count(), 3);
        QCOMPARE(speedOf(fixes.at(1)), 22.4f);
        QCOMPARE(handler.linesOf(NmeaStreamLine::Kind::Encapsulated), 3);
        QCOMPARE(handler.linesOf(NmeaStreamLine::Kind::Rejected), 2);
        // Each kind is reported once per stream, however often it occurs: one INFO for AIS and one
        // WARNING for rejected lines.
        QCOMPARE(levelsOf(notices), QStringList({"INFO", "WARNING"}));
        QVERIFY(notices.at(0).at(1).toString().startsWith("AIS sentences"));

        // Another bind is another stream: said again there.
        QVERIFY(handler.bindSocket("127.0.0.1", port));
        sendDatagram(header + ais + "\r\n" + block.toLatin1() + gga + "\r\n", port);
        QTRY_COMPARE(fixes.count(), 4);
        QCOMPARE(handler.linesOf(NmeaStreamLine::Kind::Encapsulated), 1);
        QCOMPARE(levelsOf(notices), QStringList({"INFO", "WARNING", "INFO"}));
    }

    // A TCP server that cannot be reached, or that drops the connection, is tried again
    // after pauses that double up to the longest; the user hears of it once per spell, and
    // once more when NMEA comes again. A connection that brings data starts the pauses
    // over; one that brings none does not. Closing stops the attempts.
    void tcpReconnectsWithGrowingPauses()
    {
        const quint16 port = freeTcpPort();
        UdpTcpHandler handler;
        // Pauses from 5 ms doubling to 40 ms keep the test short. reconnectScheduled carries each
        // pause in ms as its first argument.
        handler.setReconnectBackoff(ReconnectBackoff(5, 40));
        QSignalSpy pauses(&handler, &UdpTcpHandler::reconnectScheduled);
        QSignalSpy notices(&handler, &UdpTcpHandler::notice);
        QSignalSpy fixes(&handler, &UdpTcpHandler::sendLocation);
        const auto pausesSeen = [&pauses] {
            QList<int> seen;
            for (const QList<QVariant>& pause : pauses) {
                seen << pause.at(0).toInt();
            }
            return seen;
        };

        // Nobody listens yet: refused, again and again.
        QVERIFY(handler.bindTCPSocket("127.0.0.1", port));
        // With nobody listening, each refusal schedules the next pause: 5, 10, 20, then 40 from
        // there on. One WARNING names the address and port.
        QTRY_VERIFY_WITH_TIMEOUT(pauses.count() >= 6, 30000);
        QCOMPARE(pausesSeen().mid(0, 6), QList<int>({5, 10, 20, 40, 40, 40}));
        QCOMPARE(levelsOf(notices), QStringList({"WARNING"}));
        QVERIFY(notices.at(0).at(1).toString().contains(QString("127.0.0.1:%1").arg(port)));

        // A server that takes the connection and drops it at once, without data.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, port));
        bool serving = false;
        int accepted = 0;
        QPointer<QTcpSocket> kept;
        // Accepts every pending connection. While serving is false it drops each at once.
        // Otherwise it sends one GGA and keeps the socket in kept, a QPointer that turns null if
        // the socket is deleted.
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* client = server.nextPendingConnection()) {
                ++accepted;
                if (serving) {
                    kept = client;
                    client->write(gga + "\r\n");
                } else {
                    client->disconnectFromHost();
                }
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(accepted >= 3, 30000);
        pauses.clear();
        QTRY_VERIFY_WITH_TIMEOUT(pauses.count() >= 2, 30000);
        // Connections that bring no data do not reset the pauses, which stay at 40, and they add
        // no notice.
        QCOMPARE(pausesSeen().mid(0, 2), QList<int>({40, 40}));
        QCOMPARE(levelsOf(notices), QStringList({"WARNING"}));

        // The server sends NMEA: the fix comes, and the user hears that it is back.
        serving = true;
        // The first fix after the outage brings one INFO notice.
        QTRY_COMPARE_WITH_TIMEOUT(fixes.count(), 1, 30000);
        QCOMPARE(levelsOf(notices), QStringList({"WARNING", "INFO"}));
        QVERIFY(handler.isConnected());

        // It drops that connection: a new spell, from the shortest pause.
        serving = false;
        pauses.clear();
        kept->disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT(pauses.count() >= 3, 30000);
        // A connection that brought data reset the backoff, so the next spell starts from 5 again,
        // with a new WARNING.
        QCOMPARE(pausesSeen().mid(0, 3), QList<int>({5, 10, 20}));
        QCOMPARE(levelsOf(notices), QStringList({"WARNING", "INFO", "WARNING"}));

        // Closed by the user: no further attempt.
        handler.close();
        QVERIFY(!handler.reconnectPending());
        const int acceptedAtClose = accepted;
        const qsizetype pausesAtClose = pauses.count();
        QTest::qWait(200);
        QCOMPARE(pauses.count(), pausesAtClose);
        // One attempt may already be under way when close is called, but none may follow it.
        QVERIFY(accepted <= acceptedAtClose + 1); // an attempt already on its way at most
    }

    void reconnectionPausesDoubleUpToTheLongest_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("longest");
        QTest::addColumn<QList<int>>("pauses");
        // Each row gives the first pause, the cap, and the pauses next() must return in turn. For
        // 1000 and 30000 the pauses are 1000, 2000, 4000, 8000 and 16000, then 32000 capped to
        // 30000. A first pause above the cap stays at the first pause.
        QTest::newRow("as shipped")
            << 1000 << 30000 << QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000};
        QTest::newRow("longest a power of two") << 5 << 40 << QList<int>{5, 10, 20, 40, 40, 40, 40};
        QTest::newRow("first above the longest")
            << 50 << 20 << QList<int>{50, 50, 50, 50, 50, 50, 50};
    }

    void reconnectionPausesDoubleUpToTheLongest()
    {
        QFETCH(int, first);
        QFETCH(int, longest);
        QFETCH(QList<int>, pauses);
        ReconnectBackoff backoff(first, longest);
        QList<int> taken;
        for (int i = 0; i < pauses.size(); ++i) {
            taken << backoff.next();
        }
        QCOMPARE(taken, pauses);
        // reset starts the doubling over from the first pause.
        backoff.reset();
        QCOMPARE(backoff.next(), first);
    }

    void lineBufferDropsEndlessPartialLines()
    {
        NmeaLineBuffer buffer;
        // append returns only complete lines, without their line ends; the partial $GPGGA,1 is
        // held.
        QCOMPARE(buffer.append("$GPGGA,1"), QStringList());
        // The empty line between the two line ends yields nothing, and $GPRMC is held as the start
        // of the next line.
        QCOMPARE(buffer.append("23\r\n\r\n$GPRMC"), QStringList({"$GPGGA,123"}));
        // 5000 bytes without a line end exceed the partial-line cap, so they are dropped together
        // with the $GPRMC held before them, leaving nothing pending. The next line end still
        // closes a line, here tail.
        QCOMPARE(buffer.append(QByteArray(5000, 'x')), QStringList());
        QCOMPARE(buffer.pendingBytes(), 0);
        QCOMPARE(buffer.append("tail\n"), QStringList({"tail"}));
    }
};

QTEST_GUILESS_MAIN(TestUdpTcpHandler)
#include "tst_UdpTcpHandler.moc"
