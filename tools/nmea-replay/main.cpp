// nmea-replay: plays NMEA 0183 sentences, from a log file or from a built-in
// synthetic cruise stamped with the current time, to a UDP port or multicast group (with
// tag blocks, as on a ship's network, when asked), as a TCP server,
// or into a serial device or pseudo-terminal, at real time or faster.
#include "ReplayPace.h"
#include "ReplayPlayer.h"
#include "ReplayScript.h"
#include "ReplaySink.h"

#include <cstdio>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace {

QTextStream& out()
{
    // One static stream over stdout serves every call, so text buffered by the player and by main
    // keeps its order.
    static QTextStream stream(stdout);
    return stream;
}

int fail(const QString& message)
{
    QTextStream(stderr) << "nmea-replay: " << message << Qt::endl;
    // Every setup failure exits with status 2 after one line on standard error.
    return 2;
}

bool writeScript(const ReplayScript& script, const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file.errorString();
        return false;
    }
    for (int i = 0; i < script.size(); ++i) {
        for (const QString& sentence : script.batch(i)) {
            // Each sentence goes out as Latin-1 with CR LF, batch after batch. Batch boundaries
            // are not written, because loadLog regroups lines by their time field.
            file.write(sentence.toLatin1() + "\r\n");
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nmea-replay"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays NMEA sentences from FILE, or a synthetic cruise when no file is "
                       "given, to UDP, TCP clients or a serial device."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("NMEA log to play"),
                                 QStringLiteral("[FILE]"));
    const QCommandLineOption udp(QStringLiteral("udp"),
                                 QStringLiteral("Send datagrams to HOST:PORT."),
                                 QStringLiteral("HOST:PORT"));
    const QCommandLineOption tcp(QStringLiteral("tcp-server"),
                                 QStringLiteral("Serve the stream to TCP clients on PORT."),
                                 QStringLiteral("PORT"));
    const QCommandLineOption serial(QStringLiteral("serial"),
                                    QStringLiteral("Write into the serial device DEVICE."),
                                    QStringLiteral("DEVICE"));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Serial speed (4800)."),
                                  QStringLiteral("BAUD"), QStringLiteral("4800"));
    const QCommandLineOption rate(
        QStringLiteral("rate"),
        QStringLiteral("Play RATE times faster than real time: a positive number (1)."),
        QStringLiteral("RATE"), QStringLiteral("1"));
    const QCommandLineOption loop(QStringLiteral("loop"),
                                  QStringLiteral("Start again at the end."));
    const QCommandLineOption restamp(
        QStringLiteral("restamp"),
        QStringLiteral("Stamp the log's sentences with the current time."));
    const QCommandLineOption limit(
        QStringLiteral("limit"),
        QStringLiteral("Stop once N seconds of data are sent: a whole number (0: no limit)."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption talker(
        QStringLiteral("talker"),
        QStringLiteral("Synthetic cruise talker: GP, GN, GL, GA, GB, BD, GQ, GI or mixed (GP)."),
        QStringLiteral("TALKER"), QStringLiteral("GP"));
    const QCommandLineOption write(QStringLiteral("write"),
                                   QStringLiteral("Write the synthetic cruise to FILE and stop."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption wait(
        QStringLiteral("wait-for-client"),
        QStringLiteral("With --tcp-server, start once a client is connected."));
    const QCommandLineOption tagBlocks(
        QStringLiteral("tag-blocks"),
        QStringLiteral("Put a tag block naming SOURCE, with the time, before every line."),
        QStringLiteral("SOURCE"));
    const QCommandLineOption multicastInterface(
        QStringLiteral("multicast-interface"),
        QStringLiteral("Send to the --udp multicast group through the interface NAME (lo: "
                       "this computer only)."),
        QStringLiteral("NAME"));
    parser.addOptions({udp, tcp, serial, baud, rate, loop, restamp, limit, talker, write, wait,
                       tagBlocks, multicastInterface});
    // process() handles --help and unknown options itself and exits before the code below runs.
    parser.process(app);

    QString error;
    // Rate and limit are validated together; if either is rejected, the run exits with status 2
    // before any file or sink is opened.
    const std::optional<ReplayPace> pace =
        ReplayPace::parse(parser.value(rate), parser.value(limit), &error);
    if (!pace) {
        return fail(error);
    }
    const int seconds = pace->limitSeconds();
    ReplayScript script;
    const bool fromLog = !parser.positionalArguments().isEmpty();
    if (fromLog) {
        if (!script.loadLog(parser.positionalArguments().first(), &error)) {
            return fail(error);
        }
    } else {
        // The cruise lasts as many seconds as the limit, or 3600 when the limit is 0. For example,
        // --limit 600 makes 600 one-second batches.
        script.makeCruise(QDateTime::currentDateTimeUtc(), seconds > 0 ? seconds : 3600,
                          parser.value(talker));
    }
    if (parser.isSet(write)) {
        // --write returns before any sink is checked, so it needs no --udp, --tcp-server or
        // --serial. It also rewrites a loaded log, one line per sentence.
        return writeScript(script, parser.value(write), &error) ? 0 : fail(error);
    }

    // A tag block's source is a name: no character that ends a parameter or a block.
    static const QRegularExpression sourceName(QStringLiteral("^[A-Za-z0-9_.-]{1,15}$"));
    // The source name is checked before any sink is opened, so a bad name leaves no socket or port
    // open.
    if (parser.isSet(tagBlocks) && !sourceName.match(parser.value(tagBlocks)).hasMatch()) {
        return fail(QStringLiteral("--tag-blocks needs a source name of up to 15 letters, "
                                   "digits, '.', '_' or '-'"));
    }

    ReplaySink sink;
    bool anySink = false;
    if (parser.isSet(udp)) {
        const QString target = parser.value(udp);
        const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
        if (!sink.addUdpTarget(QHostAddress(target.left(colon)), target.mid(colon + 1).toUShort(),
                               parser.value(multicastInterface), &error)) {
            return fail(error);
        }
        anySink = true;
    }
    if (parser.isSet(tcp)) {
        if (!sink.listenTcp(parser.value(tcp).toUShort(), &error)) {
            return fail(error);
        }
        anySink = true;
    }
    if (parser.isSet(serial)) {
        if (!sink.openSerial(parser.value(serial), parser.value(baud).toInt(), &error)) {
            return fail(error);
        }
        anySink = true;
    }
    // The sinks combine, and each one given receives the same bytes, but at least one is required.
    if (!anySink) {
        return fail(QStringLiteral("give --udp, --tcp-server or --serial (see --help)"));
    }

    ReplayPlayer::Options play;
    // Restamping applies only to a log; the synthetic cruise is already built from the current UTC
    // time.
    play.restamp = fromLog && parser.isSet(restamp);
    play.loop = parser.isSet(loop);
    // --wait-for-client is ignored unless there is a TCP server to wait on.
    play.waitForClient = parser.isSet(tcp) && parser.isSet(wait);
    // The value is empty when --tag-blocks is absent.
    play.tagSource = parser.value(tagBlocks);
    ReplayPlayer player(script, sink, *pace, play, out());
    // The connection is queued, so quit runs from the event loop after the emitting call returns.
    // This holds even when finished is emitted inside start(), before exec() is entered.
    QObject::connect(&player, &ReplayPlayer::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    player.start();
    return QCoreApplication::exec();
}
