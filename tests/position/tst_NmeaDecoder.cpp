/*
 * Table-driven tests check that parseNmeaSentence turns single GGA, RMC and GSA sentences into a
 * LocationHandler::Location, and that nmeaTimeToEpoch places a time of day on the right date.
 * Every parse runs against the fixed clock noon, so expected timestamps fall on its date. Two
 * tests replay the real receiver captures in tests/data/nmea. Each *.log sits beside a *.log.chk
 * holding the sentences gpsd accepted, each followed by gpsd's JSON reports. The decoder's
 * positions and quality fields are compared with those reports line by line. Rows that expect a
 * refusal stop after the validity and warning checks.
 */
#include "MessageCapture.h"
#include "position/NmeaDecoder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The decoder's clock in these tests.
const QDateTime noon(QDate(2026, 12, 16), QTime(12, 0, 0), Qt::UTC);

// Turns a UTC date and time into whole seconds since the epoch, the unit of Location::timestamp;
// for example at(noon.date(), QTime(12, 35, 19)) is the value the decoder should give the time
// field 123519.
qint64 at(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
}

// One position gpsd reported in a TPV line of a check file, in degrees.
struct Expected
{
    double latitude;
    double longitude;
};

} // namespace

class TestNmeaDecoder : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a sentence, whether the decoder must accept it, the fix it must give and
    // whether the time warning must be logged. The speed -999 is what the GGA rows expect, since
    // GGA carries no speed.
    void sentences_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<float>("speed");
        QTest::addColumn<qint64>("timestamp");
        QTest::addColumn<bool>("timeWarning");

        // Only the time of day comes from the sentence; the date is the clock's, so 12:35:19 on
        // noon's date.
        const qint64 t123519 = at(noon.date(), QTime(12, 35, 19));
        // 4807.038 is 48 degrees and 7.038 minutes, 48 + 7.038 / 60 = 48.1173; 01131.000 is 11 +
        // 31 / 60 = 11.516667.
        QTest::newRow("GGA, good checksum")
            << "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47" << true
            << 48.1173 << 11.516667 << -999.0f << t123519 << false;
        // The RMC date field 230394 does not move the timestamp off the clock's date, so it equals
        // the GGA row's.
        QTest::newRow("RMC, date ignored")
            << "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A" << true
            << 48.1173 << 11.516667 << 22.4f << t123519 << false;
        QTest::newRow("GN talker, no checksum")
            << "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,," << true << 48.1173
            << 11.516667 << -999.0f << t123519 << false;
        // S and W turn the same magnitudes negative.
        QTest::newRow("south and west")
            << "$GPGGA,123519,4807.038,S,01131.000,W,1,08,0.9,545.4,M,46.9,M,," << true << -48.1173
            << -11.516667 << -999.0f << t123519 << false;
        // Values no receiver can mean are refused rather than read as a position.
        const char* const impossible[][2] = {
            {"hemisphere letters other than N/S, E/W", "4807.038,s,01131.000,w"},
            {"latitude beyond 90", "9999.99,N,01131.000,E"},
            {"latitude of 91 degrees", "9100.000,N,01131.000,E"},
            {"latitude a thousandth of a minute beyond 90", "9000.001,N,01131.000,E"},
            {"longitude beyond 180", "4807.038,N,18100.000,E"},
            {"longitude a thousandth of a minute beyond 180", "4807.038,N,18000.001,E"},
            {"minutes of 60", "4860.000,N,01131.000,E"},
            {"negative magnitude", "-4807.038,N,01131.000,E"},
            {"not a number", "nan,N,01131.000,E"},
            {"infinite", "4807.038,N,inf,E"},
            {"latitude letter for the longitude", "4807.038,N,01131.000,N"}};
        // Each fragment replaces the four latitude and longitude fields of a GGA that is otherwise
        // valid, so only the position can be the reason for the refusal.
        for (const auto& [name, position] : impossible) {
            QTest::newRow(name)
                << QString("$GPGGA,123519,%1,1,08,0.9,545.4,M,46.9,M,,").arg(position) << false
                << 0.0 << 0.0 << -999.0f << qint64(0) << false;
        }
        // The bounds themselves are accepted: 9000.000 is 90 degrees and 18000.000 W is -180.
        QTest::newRow("90 degrees exactly")
            << "$GPGGA,123519,9000.000,N,18000.000,W,1,08,0.9,545.4,M,46.9,M,," << true << 90.0
            << -180.0 << -999.0f << t123519 << false;
        // An infinite speed does not refuse the fix; it reads as a missing speed, the same -999 as
        // a GGA.
        QTest::newRow("speed not finite: missing")
            << "$GPRMC,123519,A,4807.038,N,01131.000,E,inf,084.4,230394,," << true << 48.1173
            << 11.516667 << -999.0f << t123519 << false;
        QTest::newRow("time with fraction")
            << "$GPRMC,123519.00,A,4807.038,N,01131.000,E,0.0,,230394,," << true << 48.1173
            << 11.516667 << 0.0f << t123519 << false;
        // A four-digit time still gives a valid position, but the timestamp is 0 and the time
        // warning is logged.
        QTest::newRow("short time field")
            << "$GPRMC,1235,A,4807.038,N,01131.000,E,5.5,,230394,," << true << 48.1173 << 11.516667
            << 5.5f << qint64(0) << true;
        QTest::newRow("wrong checksum")
            << "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48" << false << 0.0
            << 0.0 << -999.0f << qint64(0) << false;
        QTest::newRow("checksum not hexadecimal")
            << "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*ZZ" << false << 0.0
            << 0.0 << -999.0f << qint64(0) << false;
        QTest::newRow("RMC status void")
            << "$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,," << false << 0.0 << 0.0
            << -999.0f << qint64(0) << false;
        QTest::newRow("GGA quality 0 with a stale position")
            << "$GPGGA,123519,4807.038,N,01131.000,E,0,00,99.9,545.4,M,46.9,M,," << false << 0.0
            << 0.0 << -999.0f << qint64(0) << false;
        // Here the time field is empty, and the warning is expected even though the sentence is
        // refused.
        QTest::newRow("receiver without a fix") << "$GPGGA,,,,,,0,00,99.99,,,,,,*48" << false << 0.0
                                                << 0.0 << -999.0f << qint64(0) << true;
        QTest::newRow("seven fields") << "$GPGGA,123519,4807.038,N,01131.000,E,1" << false << 0.0
                                      << 0.0 << -999.0f << qint64(0) << false;
        // A latitude of exactly zero is refused, unlike the accepted bounds at 90.
        QTest::newRow("latitude zero")
            << "$GPGGA,123519,0000.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,," << false << 0.0
            << 0.0 << -999.0f << qint64(0) << false;
    }

    // The decoder is checked against the row, and the log messages are checked for the time
    // warning.
    void sentences()
    {
        QFETCH(QString, sentence);
        QFETCH(bool, valid);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(float, speed);
        QFETCH(qint64, timestamp);
        QFETCH(bool, timeWarning);

        // Its lines are searched below for the time warning the parse may log.
        MessageCapture output;
        const LocationHandler::Location fix = parseNmeaSentence(sentence, noon);
        QCOMPARE(!fix.invalid, valid);
        QCOMPARE(output.lines().join('\n').contains("Invalid NMEA Date/Time:"), timeWarning);
        // A refused fix has no values to compare, so only validity and the warning are checked for
        // it.
        if (!valid) {
            return;
        }
        // Both sides are rounded to millionths of a degree, so 11.5166666… and the table's
        // 11.516667 both become 11516667.
        QCOMPARE(qRound64(fix.latitude * 1e6), qRound64(latitude * 1e6));
        QCOMPARE(qRound64(fix.longitude * 1e6), qRound64(longitude * 1e6));
        QCOMPARE(fix.speed, speed);
        QCOMPARE(fix.timestamp, timestamp);
    }

    // The decoder puts a time of day on the day nearest the clock, so a time just across midnight
    // from the clock lands on the neighbouring date.
    void timeOfDayNearMidnight_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QDateTime>("expected");

        const QDate day(2026, 12, 16);
        // Clock 00:00:01, field 23:59:59: the previous day is two seconds away and today almost a
        // day away, so the previous day is chosen.
        QTest::newRow("just before midnight, read just after")
            << QDateTime(day, QTime(0, 0, 1), Qt::UTC) << "235959"
            << QDateTime(day.addDays(-1), QTime(23, 59, 59), Qt::UTC);
        QTest::newRow("just after midnight, clock still before")
            << QDateTime(day, QTime(23, 59, 59), Qt::UTC) << "000001"
            << QDateTime(day.addDays(1), QTime(0, 0, 1), Qt::UTC);
        // An 11-hour gap stays on the clock's own day.
        QTest::newRow("same day, 11 hours apart")
            << QDateTime(day, QTime(23, 0, 0), Qt::UTC) << "120000"
            << QDateTime(day, QTime(12, 0, 0), Qt::UTC);
    }

    void timeOfDayNearMidnight()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, field);
        QFETCH(QDateTime, expected);
        QCOMPARE(nmeaTimeToEpoch(field, now), expected.toSecsSinceEpoch());
    }

    // Every GGA and RMC line of real receiver captures decodes to the position that
    // gpsd reported for it; lines gpsd refused (bad checksums) are refused too.
    void realReceiverCaptures()
    {
        // The path is fixed at build time through PELAGRIN_SOURCE_DIR, so the test reads the
        // captures in the source tree.
        const QDir data(QStringLiteral(PELAGRIN_SOURCE_DIR "/tests/data/nmea"));
        const QStringList logs = data.entryList({"*.log"});
        // Pinning the count makes a missing or extra capture fail here rather than lower the total
        // unnoticed.
        QCOMPARE(logs.size(), 7);
        int decoded = 0;
        for (const QString& log : logs) {
            decoded += checkCapture(data.filePath(log));
        }
        // A capture that fails its check returns -1000, which drops the total below this threshold
        // unless the other captures decode more than 1350 lines.
        QVERIFY(decoded > 350);
    }

    // The quality fields of every GGA and GSA line that gpsd accepted in the real captures
    // equal what gpsd reported for that line: satellites used and HDOP of a GGA, PDOP, HDOP,
    // VDOP and the fix mode of a GSA.
    void qualityFromRealCaptures()
    {
        const QDir data(QStringLiteral(PELAGRIN_SOURCE_DIR "/tests/data/nmea"));
        int ggaCompared = 0;
        int gsaCompared = 0;
        for (const QString& log : data.entryList({"*.log"})) {
            QFile chkFile(data.filePath(log + ".chk"));
            QVERIFY(chkFile.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = chkFile.readAll().split('\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString sentence = QString::fromLatin1(lines.at(i).trimmed());
                // After "$" and a two-letter talker, characters 3 to 5 are the sentence type, for
                // example "GGA" in "$GPGGA".
                const bool gga = sentence.mid(3, 3) == "GGA";
                // Only sentence lines of type GGA, or those isNmeaPrecisionSentence accepts, are
                // compared; JSON lines and other sentences are skipped.
                if (!sentence.startsWith('$') || (!gga && !isNmeaPrecisionSentence(sentence))) {
                    continue;
                }
                // gpsd's reports for this line: the JSON lines up to the next sentence.
                QJsonObject sky;
                QJsonObject tpv;
                // The reports for a sentence are the lines starting with '{' right after it. A SKY
                // report goes to sky and any other class to tpv, and a later report of the same
                // class replaces an earlier one.
                for (qsizetype j = i + 1; j < lines.size() && lines.at(j).startsWith('{'); ++j) {
                    const QJsonObject report = QJsonDocument::fromJson(lines.at(j)).object();
                    (report.value("class").toString() == "SKY" ? sky : tpv) = report;
                }
                const LocationHandler::Location decoded = parseNmeaSentence(sentence, noon);
                const QByteArray where = (log + ": " + sentence).toLatin1();
                // A dilution of 0 (a receiver's placeholder) reads as not reported.
                const auto same = [&sky](double decoded, const char* key) {
                    const double reported = sky.value(key).toDouble();
                    // When gpsd gives a positive value, the decoded one must match it to 1e-6.
                    // Otherwise the decoder must give -1, its value for not reported.
                    return reported > 0 ? qAbs(decoded - reported) < 1e-6 : decoded == -1.0;
                };
                // A GGA is compared only when gpsd's SKY report carries an HDOP; its
                // used-satellite count must equal uSat.
                if (gga && sky.contains("hdop")) {
                    QCOMPARE_EQ(decoded.satellites, sky["uSat"].toInt());
                    QVERIFY2(same(decoded.hdop, "hdop"), where);
                    QVERIFY2(decoded.hasPosition, where);
                    ++ggaCompared;
                } else if (!gga && sky.contains("pdop")) {
                    // A precision sentence is accepted but carries no position of its own.
                    QVERIFY2(!decoded.invalid && !decoded.hasPosition, where);
                    QVERIFY2(same(decoded.pdop, "pdop"), where);
                    QVERIFY2(same(decoded.hdop, "hdop"), where);
                    QVERIFY2(same(decoded.vdop, "vdop"), where);
                    // The receiver's own mode; gpsd keeps 3 where it has an altitude
                    // from GGA, but a receiver without a fix says so in both.
                    QVERIFY2(decoded.fixMode >= 1 && decoded.fixMode <= 3, where);
                    // tpv is empty when gpsd gave no TPV, and its mode then reads 0. So only a
                    // gpsd mode of 1 forces the decoded mode to 1.
                    QVERIFY2(tpv.value("mode").toInt() != 1 || decoded.fixMode == 1, where);
                    ++gsaCompared;
                }
            }
        }
        // The counts are printed on failure, which shows how many lines were compared.
        QVERIFY2(ggaCompared > 100, QByteArray::number(ggaCompared));
        QVERIFY2(gsaCompared > 50, QByteArray::number(gsaCompared));
    }

    // Quality fields a receiver leaves empty or fills with placeholders read as not reported.
    void qualityNotReported_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<int>("fixQuality");
        QTest::addColumn<int>("satellites");
        QTest::addColumn<double>("hdop");
        QTest::addColumn<int>("fixMode");
        // Empty quality fields read -1 for the fix quality, the satellite count, the HDOP and the
        // fix mode.
        QTest::newRow("GGA with empty quality fields")
            << "$GPGGA,123519,4807.038,N,01131.000,E,,,,545.4,M,46.9,M,," << -1 << -1 << -1.0 << -1;
        // A real 0 for quality and satellites is kept, but the HDOP 00.0 reads as -1.
        QTest::newRow("GGA with HDOP 0 and no fix")
            << "$GPGGA,095257.809,2712.6404,S,15303.1201,E,0,00,00.0,4.0,M,42.2,M,,*7B" << 0 << 0
            << -1.0 << -1;
        QTest::newRow("GSA without a mode or dilutions")
            << "$GNGSA,A,,,,,,,,,,,,,,,,," << -1 << -1 << -1.0 << -1;
        // In this GSA the three dilutions are 4.5, 2.0 and 4.0, so the HDOP is 2.0 and the mode
        // field gives fixMode 2.
        QTest::newRow("GSA 2D, one decimal")
            << "$GPGSA,A,2,17,28,06,,,,,,,,,,4.5,2.0,4.0" << -1 << -1 << 2.0 << 2;
    }

    void qualityNotReported()
    {
        QFETCH(QString, sentence);
        const LocationHandler::Location decoded = parseNmeaSentence(sentence, noon);
        // QTEST compares each decoded field with the column of the same name in the current row.
        QTEST(decoded.fixQuality, "fixQuality");
        QTEST(decoded.satellites, "satellites");
        QTEST(decoded.hdop, "hdop");
        QTEST(decoded.fixMode, "fixMode");
    }

private:
    // Returns how many of the log's position sentences the decoder accepted, or -1000 on any
    // failure. It fails when a file cannot be read, when the decoder accepts a sentence gpsd
    // refused, or when a fix differs from every position gpsd reported while a report follows the
    // sentence.
    int checkCapture(const QString& logPath)
    {
        QFile chkFile(logPath + ".chk");
        QFile logFile(logPath);
        if (!chkFile.open(QIODevice::ReadOnly) || !logFile.open(QIODevice::ReadOnly)) {
            qWarning() << "cannot read" << logPath;
            return -1000;
        }
        const QList<QByteArray> chk = chkFile.readAll().split('\n');
        QList<QPair<qsizetype, Expected>> reported; // line index in the check file, fix
        QHash<QString, qsizetype> accepted;         // sentence, line index
        // First pass over the check file: each accepted sentence is kept with its line index, and
        // each TPV with a latitude is kept as a reported position. A sentence that appears twice
        // keeps its last index.
        for (qsizetype i = 0; i < chk.size(); ++i) {
            const QByteArray line = chk.at(i).trimmed();
            if (line.startsWith('$')) {
                accepted.insert(QString::fromLatin1(line), i);
            } else if (line.startsWith("{\"class\":\"TPV\"")) {
                const QJsonObject tpv = QJsonDocument::fromJson(line).object();
                // A TPV without "lat" carries no position to compare and is left out.
                if (tpv.contains("lat")) {
                    reported.append({i, {tpv["lat"].toDouble(), tpv["lon"].toDouble()}});
                }
            }
        }
        int decoded = 0;
        for (const QByteArray& raw : logFile.readAll().split('\n')) {
            const QString sentence = QString::fromLatin1(raw.trimmed());
            // Only sentences isNmeaPositionSentence accepts are checked; everything else in the
            // log is ignored.
            if (!isNmeaPositionSentence(sentence)) {
                continue;
            }
            const LocationHandler::Location fix = parseNmeaSentence(sentence, noon);
            // A sentence missing from the check file was refused by gpsd, so the decoder must
            // refuse it as well.
            if (!accepted.contains(sentence)) {
                if (!fix.invalid) {
                    qWarning() << "accepted a sentence gpsd refused:" << sentence;
                    return -1000;
                }
                continue;
            }
            // gpsd may accept a sentence that has no fix; the decoder's refusal of it is not
            // counted as decoded.
            if (fix.invalid) {
                continue; // no fix in this sentence
            }
            ++decoded;
            const QStringList fields = sentence.split(',');
            // Field 6 of a GGA is its fix quality.
            if (fields.at(0).endsWith("GGA") && fields.at(6) == "8") {
                continue; // simulated fix: gpsd reports no position for it
            }
            // The check-file line of this sentence, used to tell whether any report came after it.
            const qsizetype at = accepted.value(sentence);
            bool laterReport = false;
            bool matches = false;
            // The position may match any report in the file, not only a later one. A mismatch
            // counts only when some report follows the sentence, since a sentence after the last
            // report has nothing gpsd said about it.
            for (const auto& report : reported) {
                laterReport = laterReport || report.first > at;
                matches = matches || (qAbs(report.second.latitude - fix.latitude) < 1e-6 &&
                                      qAbs(report.second.longitude - fix.longitude) < 1e-6);
            }
            if (laterReport && !matches) {
                qWarning() << "position differs from gpsd's:" << sentence << fix.latitude
                           << fix.longitude;
                return -1000;
            }
        }
        return decoded;
    }
};

QTEST_GUILESS_MAIN(TestNmeaDecoder)
#include "tst_NmeaDecoder.moc"
