/*
 * Checks NmeaStreamLine::read, which sorts a raw network line into Position, Encapsulated, Other
 * or Rejected and strips tag blocks to give the bare sentence. It also checks the GNSS talker list
 * from NmeaTalker. The main test mixes tag blocks and AIS into the real captures and then compares
 * fixes. Fixes are compared as formatted text from fixesOf, which passes only Position lines to
 * parseNmeaSentence at the fixed clock noon. Lines are built with the sentence, tagBlock and
 * checksumOf helpers of NmeaTestLines.
 */
#include "NmeaTestLines.h"
#include "position/NmeaDecoder.h"
#include "position/NmeaStreamLine.h"
#include "position/NmeaTalker.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace NmeaTestLines;
using Kind = NmeaStreamLine::Kind;

namespace {

// The same clock for every parse, so the timestamps of the plain and mixed lines can be compared.
const QDateTime noon(QDate(2026, 12, 16), QTime(12, 0, 0), Qt::UTC);

// The fixes a receiver takes from the lines, in order, as comparable text.
QStringList fixesOf(const QStringList& lines)
{
    QStringList fixes;
    for (const QString& line : lines) {
        // Encapsulated, Other and Rejected lines give no fix; a Position line is parsed from its
        // sentence with the tag blocks removed.
        const NmeaStreamLine read = NmeaStreamLine::read(line);
        if (read.kind() != Kind::Position) {
            continue;
        }
        const LocationHandler::Location fix = parseNmeaSentence(read.sentence(), noon);
        if (!fix.invalid) {
            // Latitude and longitude are written to seven decimals, so two lists are equal only if
            // the positions agree to that precision.
            fixes << QString("%1 %2 %3 %4")
                         .arg(fix.latitude, 0, 'f', 7)
                         .arg(fix.longitude, 0, 'f', 7)
                         .arg(fix.speed)
                         .arg(fix.timestamp);
        }
    }
    return fixes;
}

QStringList linesOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be read gives an empty list, which the caller treats as a failure.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw.trimmed());
        // Blank lines and lines starting with '#' are not sentences and are left out.
        if (!line.isEmpty() && !line.startsWith('#')) {
            lines << line;
        }
    }
    return lines;
}

// AIS as a transponder and a base station put it on the same network: a two-part
// message of another ship (grouped by their tag blocks) and our own ship's report.
QStringList aisLines(int group)
{
    // The group number goes into the g: parameter of both tag blocks of the two-part message, so
    // each inserted pair has its own group id.
    const QString g = QString::number(group);
    return {
        tagBlock("g:1-2-" + g + ",s:AIS01,c:1700000000") +
            sentence("!",
                     "AIVDM,2,1,3,B,55P5TL01VIaAL@7WKO@mBplU@<PDhh000000001S;AJ::4A80?4i@E53,0"),
        tagBlock("g:2-2-" + g) + sentence("!", "AIVDM,2,2,3,B,1@0000000000000,2"),
        sentence("!", "AIVDO,1,1,,,B3HOIj000H08MeD6Bwo4Kwt5sP06,0"),
        sentence("!", "AIVDM,1,1,,A,15M67FC000G?ufbE`FepT@3n00Sa,0"),
    };
}

} // namespace

class TestNmeaStreamLine : public QObject
{
    Q_OBJECT

private slots:
    // Every line of each real capture, with tag blocks put before it and AIS between the
    // lines, gives exactly the fixes of the capture as the receiver wrote it; a tag block
    // whose checksum fails takes its line's fix away.
    void tagBlocksAndAisLeaveTheFixesOfRealCapturesUnchanged()
    {
        const QDir data(QStringLiteral(PELAGRIN_SOURCE_DIR "/tests/data/nmea"));
        const QStringList logs = data.entryList({"*.log"});
        QCOMPARE(logs.size(), 7);
        int total = 0;
        for (const QString& log : logs) {
            const QStringList plain = linesOf(data.filePath(log));
            QVERIFY2(!plain.isEmpty(), qPrintable(log));
            QStringList mixed;
            int ais = 0;
            for (int i = 0; i < plain.size(); ++i) {
                // Each line gets its own c: value, 1700000000 plus its index.
                const QString time = QString::number(1700000000 + i);
                // One group with two parameters, or two groups one after the other.
                mixed << (i % 2 == 0 ? tagBlock("s:GPS1,c:" + time) + plain.at(i)
                                     : tagBlock("s:GPS1") + tagBlock("c:" + time) + plain.at(i));
                // AIS is inserted after every third line (indices 0, 3, 6 …), four lines each
                // time.
                if (i % 3 == 0) {
                    const QStringList more = aisLines(i);
                    mixed << more;
                    ais += int(more.size());
                }
            }
            const QStringList expected = fixesOf(plain);
            QCOMPARE(fixesOf(mixed), expected);
            int encapsulated = 0;
            for (const QString& line : mixed) {
                encapsulated += NmeaStreamLine::read(line).kind() == Kind::Encapsulated ? 1 : 0;
            }
            // Every AIS line must be counted as encapsulated: none may be rejected or taken for a
            // position.
            QCOMPARE(encapsulated, ais);
            total += int(expected.size());

            // The tag block of the first line with a fix spoilt: that line, and only that
            // one, is refused.
            for (QString& line : mixed) {
                if (!fixesOf({line}).isEmpty()) {
                    // The tag block comes first in the line, so the first '*' is its checksum
                    // marker.
                    const qsizetype star = line.indexOf('*');
                    // The first checksum digit becomes '1' if it was '0' and '0' otherwise, so it
                    // always changes.
                    line[star + 1] = line.at(star + 1) == '0' ? '1' : '0';
                    QCOMPARE(int(NmeaStreamLine::read(line).kind()), int(Kind::Rejected));
                    break;
                }
            }
            // Only the spoilt line's fix is lost: the rest are unchanged, so the list equals the
            // expected fixes without the first.
            QCOMPARE(fixesOf(mixed), expected.mid(1));
        }
        QVERIFY(total > 350);
    }

    void linesAreSorted_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sentence");

        const QString gga =
            sentence("$", "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
        const QString vdm = sentence("!", "AIVDM,1,1,,A,15M67FC000G?ufbE`FepT@3n00Sa,0");
        const QString block = tagBlock("s:GPS1,c:1700000000");
        QString badBlock = block;
        // Changing the second-to-last character of the block between 'A' and 'B' spoils the
        // block's checksum.
        badBlock[badBlock.size() - 2] = badBlock.at(badBlock.size() - 2) == 'A' ? 'B' : 'A';
        QString badGga = gga;
        // The last character of the GGA is switched between '0' and '1', spoiling the sentence's
        // checksum.
        badGga[badGga.size() - 1] = badGga.at(badGga.size() - 1) == '0' ? '1' : '0';

        QTest::newRow("plain sentence") << gga << int(Kind::Position) << gga;
        QTest::newRow("one tag block") << block + gga << int(Kind::Position) << gga;
        QTest::newRow("two tag blocks")
            << tagBlock("s:GPS1") + tagBlock("c:1700000000") + gga << int(Kind::Position) << gga;
        // The whole block is lower-cased and then its parameter text restored, so only the hex
        // digits of the checksum change case.
        QTest::newRow("checksum in lower case")
            << block.toLower().replace("s:gps1", "s:GPS1") + gga << int(Kind::Position) << gga;
        // A rejected line gives an empty sentence.
        QTest::newRow("tag block checksum wrong") << badBlock + gga << int(Kind::Rejected) << "";
        QTest::newRow("second tag block's checksum wrong")
            << block + badBlock + gga << int(Kind::Rejected) << "";
        QTest::newRow("tag block without checksum")
            << "\\s:GPS1,c:1700000000\\" + gga << int(Kind::Rejected) << "";
        // The checksum is present, but the closing backslash of the block is not.
        QTest::newRow("tag block not closed")
            << "\\s:GPS1,c:1700000000*" + checksumOf("s:GPS1,c:1700000000") + gga
            << int(Kind::Rejected) << "";
        QTest::newRow("sentence checksum wrong after a good tag block")
            << block + badGga << int(Kind::Rejected) << "";
        QTest::newRow("sentence checksum wrong") << badGga << int(Kind::Rejected) << "";
        QTest::newRow("AIS") << vdm << int(Kind::Encapsulated) << vdm;
        QTest::newRow("AIS with a tag block") << block + vdm << int(Kind::Encapsulated) << vdm;
        QTest::newRow("own ship's AIS report")
            << sentence("!", "AIVDO,1,1,,,B3HOIj000H08MeD6Bwo4Kwt5sP06,0")
            << int(Kind::Encapsulated)
            << sentence("!", "AIVDO,1,1,,,B3HOIj000H08MeD6Bwo4Kwt5sP06,0");
        QTest::newRow("AIS with a broken tag block") << badBlock + vdm << int(Kind::Rejected) << "";
        QTest::newRow("satellites in view")
            << block + sentence("$", "GPGSV,1,1,01,03,03,111,00") << int(Kind::Other)
            << sentence("$", "GPGSV,1,1,01,03,03,111,00");
    }

    void linesAreSorted()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(QString, sentence);
        const NmeaStreamLine read = NmeaStreamLine::read(line);
        QCOMPARE(int(read.kind()), kind);
        QCOMPARE(read.sentence(), sentence);
    }

    // The GGA and RMC sentences of every satellite system's talker give the same fix; those
    // of other instruments (an integrated system, an ECDIS, an AIS unit) give none.
    void everyGnssTalkerDecodesAlike_data()
    {
        QTest::addColumn<QString>("talker");
        QTest::addColumn<bool>("position");
        // Talkers whose GGA and RMC must give a fix.
        for (const char* talker : {"GP", "GN", "GL", "GA", "GB", "BD", "GQ", "GI"}) {
            QTest::newRow(talker) << QString(talker) << true;
        }
        // Other instruments' talkers, plus a lower-case and a non-letter one, must not be in the
        // GNSS list and must give no fix.
        for (const char* talker : {"II", "IN", "EC", "AI", "gp", "G1"}) {
            QTest::newRow(talker) << QString(talker) << false;
        }
    }

    void everyGnssTalkerDecodesAlike()
    {
        QFETCH(QString, talker);
        QFETCH(bool, position);
        QCOMPARE(NmeaTalker::gnssTalkers().contains(talker), position);
        const QStringList lines = {
            sentence("$", talker + "GGA,123519,4807.038,S,01131.000,W,1,08,0.9,545.4,M,46.9,M,,"),
            sentence("$", talker + "RMC,123519,A,4807.038,S,01131.000,W,022.4,084.4,230394,,"),
        };
        // The fix's time is 12:35:19 on noon's date; the RMC date 230394 plays no part.
        const qint64 at = QDateTime(noon.date(), QTime(12, 35, 19), Qt::UTC).toSecsSinceEpoch();
        // The GGA has no speed and reads -999; the RMC gives 22.4. Both give S and W as negatives:
        // -48.1173 and -(11 + 31 / 60) = -11.5166667.
        const QStringList expected = {QString("-48.1173000 -11.5166667 -999 %1").arg(at),
                                      QString("-48.1173000 -11.5166667 22.4 %1").arg(at)};
        // A talker outside the list gives no fix from either sentence.
        QCOMPARE(fixesOf(lines), position ? expected : QStringList());
    }
};

QTEST_GUILESS_MAIN(TestNmeaStreamLine)
#include "tst_NmeaStreamLine.moc"
