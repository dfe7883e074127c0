#include "position/LocationHandler.h"
#include "position/PositionHub.h"
#include "position/UdpTcpHandler.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <QUdpSocket>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// The process's resident memory, in KiB.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

QByteArray withChecksum(const QByteArray& body)
{
    quint8 sum = 0;
    for (const char c : body) {
        sum ^= static_cast<quint8>(c);
    }
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

// Sends the flood from a thread of its own, with a plain socket: valid fixes, random
// bytes and 60 KB datagrams in turn, as fast as the kernel takes them.
void sendFlood(quint16 port, int datagrams, std::atomic<int>& sent)
{
    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QRandomGenerator random(20261216);
    const QByteArray fix = withChecksum("GPRMC,101500,A,5706.000,N,17012.000,W,9.5,270.0,161226,,");
    QByteArray big(60 * 1024, '\0');
    for (int i = 0; i < datagrams; ++i) {
        QByteArray bytes;
        switch (i % 3) {
        case 0:
            bytes = fix;
            break;
        case 1:
            bytes.resize(random.bounded(1, 1500));
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            break;
        default:
            random.fillRange(reinterpret_cast<quint32*>(big.data()), big.size() / 4);
            bytes = big;
        }
        if (sendto(sender, bytes.constData(), bytes.size(), 0,
                   reinterpret_cast<const sockaddr*>(&target), sizeof target) >= 0) {
            ++sent;
        }
    }
    close(sender);
}

// What the flood may add to the resident memory. AddressSanitizer keeps freed memory in
// a quarantine of its own before reusing it, and shadows it: the quarantine is kept small
// here (below), and what it and its shadow hold is allowed for.
qint64 allowedGrowthKiB()
{
#if defined(__SANITIZE_ADDRESS__)
    return (64 + 64) * 1024;
#else
    return 64 * 1024;
#endif
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Read by AddressSanitizer at start; ASAN_OPTIONS still overrides it. With its default
// quarantine of 256 MiB the 60 KB datagrams of the flood filled it to a varying depth, and
// the memory figure measured the sanitizer rather than the receiver.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}
#endif

class TestUdpFlood : public QObject
{
    Q_OBJECT

private slots:
    void aFloodLeavesTheReceiverWorking()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        UdpTcpHandler handler;
        PositionHub position(*LocationHandler::instance());
        const quint16 port = freeUdpPort();
        QVERIFY(handler.bindSocket("127.0.0.1", port));
        int fixes = 0;
        connect(&handler, &UdpTcpHandler::sendLocation, [&fixes] { ++fixes; });

        const qint64 before = residentKiB();
        qint64 peak = before;
        std::atomic<int> sent{0};
        const int datagrams = 100000;
        std::thread flood(sendFlood, port, datagrams, std::ref(sent));
        // The event loop keeps turning while the flood lasts: the window would stay alive.
        int turns = 0;
        while (sent.load() < datagrams) {
            QTest::qWait(5);
            ++turns;
            peak = qMax(peak, residentKiB());
        }
        flood.join();
        QTest::qWait(500);
        peak = qMax(peak, residentKiB());

        QUdpSocket last;
        const QByteArray fix =
            withChecksum("GPRMC,101501,A,5830.000,N,16945.000,W,9.5,270.0,161226,,");
        // As a receiver does, the fix comes again every second until one gets through the
        // datagrams the flood left queued.
        for (int second = 0; second < 20 && position.currentPosition().latitude() != 58.5;
             ++second) {
            last.writeDatagram(fix, QHostAddress::LocalHost, port);
            QTest::qWait(1000);
        }
        QCOMPARE(position.currentPosition().latitude(), 58.5);
        QCOMPARE(position.currentPosition().longitude(), -169.75);
        qInfo("%d datagrams sent, %d fixes decoded, %d event-loop turns during the flood, "
              "resident memory %lld KiB before, %lld KiB at most",
              sent.load(), fixes, turns, before, peak);
        QVERIFY(fixes > 0);
        QVERIFY2(peak - before < allowedGrowthKiB(), "memory grew past its bound");
    }
};

QTEST_GUILESS_MAIN(TestUdpFlood)
#include "tst_UdpFlood.moc"
