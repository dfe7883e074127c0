#include "exchange/effort/UtcRowReader.h"
#include "exchange/esas/EsasExporter.h"
#include "LogGuard.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// 0.01 degrees of latitude near 57 N, along the meridian on the WGS 84 ellipsoid.
constexpr double legKm = 1.11362;

// A row of the cruise: local time at UTC-8 on 10 July, stamped with its zone offset.
ObservationRow rowAt(const QString& localTime, const QString& type, const QString& transect,
                     int minuteOfTrack = -1)
{
    const QDateTime local = QDateTime::fromString("2026-07-10T" + localTime, Qt::ISODate);
    ObservationRow row;
    row.set("date", local.date().toString(Qt::ISODate));
    row.set("time", local.time().toString("HH:mm:ss"));
    row.set("gps_time", local.toString("yyyy-MM-ddTHH:mm:ss") + "-0800");
    row.set("type", type);
    row.set("on_off_transect", "ON");
    row.set("transect", transect);
    row.set("tx_width", "300");
    row.set("port_observer", "KJK");
    row.set("starboard_observer", "MLR");
    row.set("port_condition", "4");
    row.set("starboard_condition", "5");
    row.set("beaufort", "3");
    row.set("latitude_wgs84", 57.0 + 0.01 * std::max(0, minuteOfTrack));
    row.set("longitude_wgs84", -170.0);
    return row;
}

ObservationRow sighting(const QString& localTime, const QString& species, int count,
                        const QString& bin, const QString& behaviour, int minuteOfTrack,
                        const QString& transect = "T1")
{
    ObservationRow row = rowAt(localTime, "USER", transect, minuteOfTrack);
    row.set("species", species);
    row.set("count", count);
    row.set("bin", bin);
    row.set("behavior", behaviour);
    return row;
}

// A row stored as the program stores it at a UTC moment: the local date and time of a
// zone offset (minutes), and gps_time with that offset.
ObservationRow rowAtUtc(const QDateTime& utc, const QString& type, int offsetMinutes)
{
    const QDateTime local = utc.addSecs(60 * offsetMinutes);
    const int offset = std::abs(offsetMinutes);
    ObservationRow row;
    row.set("date", local.date().toString(Qt::ISODate));
    row.set("time", local.time().toString("HH:mm:ss"));
    row.set("gps_time", local.toString("yyyy-MM-ddTHH:mm:ss") + (offsetMinutes < 0 ? "-" : "+") +
                            QString("%1%2")
                                .arg(offset / 60, 2, 10, QChar('0'))
                                .arg(offset % 60, 2, 10, QChar('0')));
    row.set("type", type);
    row.set("on_off_transect", "ON");
    row.set("transect", "T1");
    row.set("tx_width", "300");
    row.set("port_observer", "KJK");
    row.set("beaufort", "3");
    return row;
}

ObservationRow fixAtUtc(const QDateTime& utc, double latitude, double longitude, bool on = true,
                        int offsetMinutes = -480)
{
    ObservationRow row = rowAtUtc(utc, "GPS", offsetMinutes);
    row.set("on_off_transect", on ? "ON" : "OFF");
    row.set("latitude_wgs84", latitude);
    row.set("longitude_wgs84", longitude);
    return row;
}

// An on-transect observation stored without a position (as before the first fix).
ObservationRow observationAtUtc(const QDateTime& utc, const QString& species)
{
    ObservationRow row = rowAtUtc(utc, "USER", -480);
    row.set("species", species);
    row.set("count", 1);
    row.set("bin", "1");
    row.set("behavior", "Sitting");
    return row;
}

// The file an export writes; empty when it wrote none.
QByteArray fileOf(const EsasExporter& exporter, const QString& database,
                  EsasExporter::Summary* summary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("esas.txt");
    if (!exporter.write(database, path, summary).ok()) {
        return QByteArray();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The records of one type of a file, as their fields.
QList<QStringList> recordsOf(const QByteArray& file, const QString& type)
{
    QList<QStringList> records;
    for (const QString& line : QString::fromUtf8(file).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(type + '\t')) {
            records << line.split('\t');
        }
    }
    return records;
}

} // namespace

// A small cruise by hand: two UTC days (15:50 to 16:09 local at UTC-8 crosses UTC
// midnight), a change of transect, a species without an ESAS code, a flock and a sighting
// off transect; the file expected is written out in full.
class TestEsasExporter : public QObject
{
    Q_OBJECT

    // The database file of the cruise.
    QString cruiseRows(QTemporaryDir& dir)
    {
        DatabaseConnection connection(dir.path());
        DiagnosticLog log(connection);
        LogGuard guard(log);
        ObservationDatabase database(connection, log);
        database.dbInit();
        QList<ObservationRow> rows;
        for (int minute = 0; minute < 20; ++minute) {
            rows << rowAt(QTime(15, 50).addSecs(60 * minute).toString("HH:mm:ss"), "GPS",
                          minute < 15 ? "T1" : "T2", minute);
        }
        ObservationRow nofu = sighting("15:52:30", "NOFU", 3, "1", "Sitting", 2);
        nofu.set("age", "Adult");
        nofu.set("plumage", "Light");
        rows << nofu << sighting("15:58:10", "BLKI", 2, "3", "Flying", 8)
             << sighting("15:59:00", "XXXX", 4, "2", "Sitting", 9);
        ObservationRow flock = sighting("16:01:00", "COMU", 5, "2", "Feeding", 11);
        flock.set("behavior_secondary", "Resting");
        flock.set("flock_id", "F12");
        flock.set("comments", "with\tkittiwakes");
        ObservationRow flockOutside = sighting("16:01:01", "comu", 1, "OFF-TX", "Sitting", 11);
        flockOutside.set("flock_id", "F12");
        ObservationRow offTransect = sighting("16:06:00", "TBMU", 7, "OFF-TX", "Sitting", 16, "T2");
        offTransect.set("on_off_transect", "OFF");
        rows << flock << flockOutside << offTransect
             << sighting("16:07:00", "NOFU", 1, "4", "Following ship", 17, "T2");
        for (const ObservationRow& row : rows) {
            if (!database.insertObservation(row).ok()) {
                qWarning() << "not stored";
            }
        }
        return connection.filePath();
    }

    // The database file of these rows, each with its place in the list as its record.
    static QString store(QTemporaryDir& dir, const QList<ObservationRow>& rows)
    {
        DatabaseConnection connection(dir.path());
        DiagnosticLog log(connection);
        LogGuard guard(log);
        ObservationDatabase database(connection, log);
        database.dbInit();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            ObservationRow row = rows.at(i);
            row.set("record", int(i + 1));
            if (!database.insertObservation(row).ok()) {
                qWarning() << "not stored";
            }
        }
        return connection.filePath();
    }

    static EsasCampaign campaign()
    {
        QString error;
        return *EsasCampaign::fromJson(R"({"dataRightsHolder": "1234", "country": "US",
            "campaignId": "corvane:TEST", "platformSide": "both", "platformHeight": 12,
            "samplingMethod": "1", "targetTaxa": "1", "useOfBinoculars": "1"})",
                                       &error);
    }

private slots:
    void theCruiseAsExpected()
    {
        QTemporaryDir dir;
        EsasExporter::Summary summary;
        const QByteArray file =
            fileOf(EsasExporter(campaign(), EsasLookups()), cruiseRows(dir), &summary);
        const QString es = "\tZZ99\t30\tboth\t12\t300\t1\t\t1\t0|50|100|200|300\t1\t2\t";
        const QStringList expected{
            "FI\t1234\tUS",
            "EC\tcorvane:TEST\tRestricted\t2026-07-10\t2026-07-11\t",
            "ES\tcorvane:TEST\tS1\t2026-07-10" + es,
            "ES\tcorvane:TEST\tS2\t2026-07-11" + es,
            "ES\tcorvane:TEST\tS3\t2026-07-11" + es,
            "EP\tS1\tP1\t23:50:00\t57.025000\t-170.000000\t5.568\t1.670\t3\t\t\t\t\t\t\tG",
            "EP\tS1\tP2\t23:55:00\t57.075000\t-170.000000\t5.568\t1.670\t3\t\t\t\t\t\t\tG",
            "EP\tS2\tP3\t00:00:00\t57.125000\t-170.000000\t4.454\t1.336\t3\t\t\t\t\t\t\tG",
            "EP\tS3\tP4\t00:05:00\t57.175000\t-170.000000\t4.455\t1.336\t3\t\t\t\t\t\t\tG",
            "EO\tP1\tO1\t\tTRUE\tESAS\t220\t3\tA\tA\t\tL\t\t\t\t\t\t",
            "EO\tP2\tO2\t\tTRUE\tESAS\t6020\t2\tF\t\t\t\t\t\t\t\t\t",
            "EO\tP3\tO3\tG1\tTRUE\tESAS\t6340\t5\tB\t\t\t\t\t\t\t\t33~60\twith kittiwakes",
            "EO\tP3\tO4\tG1\tFALSE\tESAS\t6340\t1\tE\t\t\t\t\t\t\t\t\t",
            "EO\tP4\tO5\t\tTRUE\tESAS\t220\t1\tD\t\t\t\t\t\t\t20\t\t"};
        const QStringList lines = QString::fromUtf8(file).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QCOMPARE(lines.at(i).split('\t'), expected.at(i).split('\t'));
        }
        QStringList problems;
        for (const EsasFileCheck::Problem& problem : summary.problems) {
            problems << QString::number(problem.line) + ": " + problem.text;
        }
        QCOMPARE(problems, QStringList());
        QCOMPARE(summary.samples, 3);
        QCOMPARE(summary.positions, 4);
        QCOMPARE(summary.observations, 5);
        QCOMPARE(summary.offTransect, 1);
        QCOMPARE(summary.unmapped.value("XXXX").records, 1);
        QCOMPARE(summary.unmapped.value("XXXX").birds, 4);
        QCOMPARE(summary.bySpecies.value("COMU").birds, 6);
        QCOMPARE(summary.bySpecies.value("NOFU").records, 2);
    }

    // What the database holds on transect is what the file counts; the bins' distances
    // add up to the legs sailed on one transect (the leg across midnight is shared by the
    // bins on either side, the one across the change of transect counts on neither);
    // every time is UTC.
    void countsDistancesAndTimes()
    {
        QTemporaryDir dir;
        const QString database = cruiseRows(dir);
        EsasExporter::Summary summary;
        const QByteArray file = fileOf(EsasExporter(campaign(), EsasLookups()), database, &summary);
        QMap<QString, qint64> stored;
        QSqlQuery query(DatabaseConnection::ofFile(database).open().value());
        QVERIFY(query.exec("SELECT upper(species), SUM(count) FROM observations WHERE type = "
                           "'USER' AND on_off_transect = 'ON' AND upper(species) != 'XXXX' "
                           "GROUP BY upper(species)"));
        while (query.next()) {
            stored[query.value(0).toString()] = query.value(1).toLongLong();
        }
        QMap<QString, qint64> exported;
        const QHash<QString, QString> code{{"220", "NOFU"}, {"6020", "BLKI"}, {"6340", "COMU"}};
        double distance = 0;
        QStringList times;
        for (const QString& line : QString::fromUtf8(file).split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('\t');
            if (f.first() == "EO") {
                exported[code.value(f.at(6))] += f.at(7).toInt();
            } else if (f.first() == "EP") {
                distance += f.at(6).toDouble();
                times << f.at(3);
            }
        }
        QCOMPARE(exported, stored);
        // 15:50 to 16:09 local at UTC-8.
        QCOMPARE(times, QStringList({"23:50:00", "23:55:00", "00:00:00", "00:05:00"}));
        // 19 legs of one minute, less the one across the change of transect.
        QVERIFY2(qAbs(distance - 18 * legKm) < 0.003, qPrintable(QString::number(distance)));
    }

    // Effort is sailed only along legs: a stretch off effort or without fixes adds nothing
    // to the bin before it (gaps are counted), and a leg across a bin boundary is shared by
    // time between the two bins.
    void effortOnlyAlongLegs_data()
    {
        QTest::addColumn<QList<ObservationRow>>("rows");
        QTest::addColumn<int>("binMinutes");
        QTest::addColumn<QList<double>>("legsPerBin"); // distance of each EP, in legs of legKm
        QTest::addColumn<int>("gaps");
        QTest::addColumn<qint64>("gapSeconds");

        const QDateTime t0(QDate(2026, 7, 11), QTime(0, 0), Qt::UTC);
        // Ten fixes a minute apart from 00:00, then ten from 02:10, 0.01 degrees apart.
        QList<ObservationRow> outage;
        for (int minute :
             {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139}) {
            outage << fixAtUtc(t0.addSecs(60 * minute), 57.0 + 0.01 * minute, -170);
        }
        QList<ObservationRow> steaming = outage;
        for (int minute = 10; minute < 130; ++minute) {
            steaming << fixAtUtc(t0.addSecs(60 * minute), 57.0 + 0.01 * minute, -170, false);
        }
        // The ship's own count: 4 legs in 00:00 (the fifth, 00:04-00:05, too), 4 in 00:05, ...
        const QList<double> twoStretches{5, 4, 5, 4};
        QTest::newRow("off effort for two hours") << steaming << 5 << twoStretches << 0 << 0LL;
        QTest::newRow("no fixes for two hours") << outage << 5 << twoStretches << 1 << 7260LL;

        // A sighting outside the strip leaves the ship on effort; a row logged off effort
        // ends the leg it falls in (00:03-00:04).
        ObservationRow outsideTheStrip = observationAtUtc(t0.addSecs(210), "NOFU");
        outsideTheStrip.set("on_off_transect", "OFF");
        outsideTheStrip.set("bin", "OFF-TX");
        ObservationRow offEffort = observationAtUtc(t0.addSecs(210), "NOFU");
        offEffort.set("on_off_transect", "OFF");
        QTest::newRow("a sighting outside the strip")
            << outage.mid(0, 10) + QList<ObservationRow>{outsideTheStrip} << 5
            << QList<double>{5, 4} << 0 << 0LL;
        QTest::newRow("a sighting off effort")
            << outage.mid(0, 10) + QList<ObservationRow>{offEffort} << 5 << QList<double>{4, 4} << 0
            << 0LL;

        // Fixes at 15 and 45 s past each minute, half a leg of legKm apart: every leg
        // across a minute is shared half and half.
        QList<ObservationRow> halves;
        for (int i = 0; i < 8; ++i) {
            halves << fixAtUtc(t0.addSecs(15 + 30 * i), 57.0 + 0.005 * i, -170);
        }
        QTest::newRow("legs across bin boundaries")
            << halves << 1 << QList<double>{0.75, 1, 1, 0.75} << 0 << 0LL;
    }

    void effortOnlyAlongLegs()
    {
        QFETCH(QList<ObservationRow>, rows);
        QFETCH(int, binMinutes);
        QFETCH(QList<double>, legsPerBin);
        QFETCH(int, gaps);
        QFETCH(qint64, gapSeconds);
        QTemporaryDir dir;
        EsasCampaign c = campaign();
        c.binMinutes = binMinutes;
        EsasExporter::Summary summary;
        const QList<QStringList> positions =
            recordsOf(fileOf(EsasExporter(c, EsasLookups()), store(dir, rows), &summary), "EP");
        QCOMPARE(positions.size(), legsPerBin.size());
        for (qsizetype i = 0; i < positions.size(); ++i) {
            QVERIFY2(qAbs(positions.at(i).at(6).toDouble() - legsPerBin.at(i) * legKm) < 0.002,
                     qPrintable(positions.at(i).join(' ')));
        }
        QCOMPARE(summary.gaps, gaps);
        QCOMPARE(summary.gapSeconds, gapSeconds);
        QCOMPARE(summary.problems.size(), 0);
    }

    // Bins are cut within the UTC day whatever their length: with 7-minute bins (a length
    // that does not divide a day) the last bin before midnight is short and ends there, and
    // a bin starts at 00:00:00 in the next day's sample.
    void binsOfAnyLengthRestartAtUtcMidnight()
    {
        const QDateTime midnight(QDate(2026, 7, 11), QTime(0, 0), Qt::UTC);
        QList<ObservationRow> rows;
        for (int minute = -10; minute <= 10; ++minute) {
            rows << fixAtUtc(midnight.addSecs(60 * minute), 57.1 + 0.01 * minute, -170);
        }
        EsasCampaign c = campaign();
        c.binMinutes = 7;
        QTemporaryDir dir;
        EsasExporter::Summary summary;
        const QList<QStringList> positions =
            recordsOf(fileOf(EsasExporter(c, EsasLookups()), store(dir, rows), &summary), "EP");
        QStringList samplesAndTimes;
        QList<double> legs;
        for (const QStringList& position : positions) {
            samplesAndTimes << position.at(1) + " " + position.at(3);
            legs << position.at(6).toDouble() / legKm;
        }
        QCOMPARE(samplesAndTimes,
                 QStringList({"S1 23:48:00", "S1 23:55:00", "S2 00:00:00", "S2 00:07:00"}));
        const QList<double> expected{5, 5, 7, 3};
        for (qsizetype i = 0; i < legs.size(); ++i) {
            QVERIFY2(qAbs(legs.at(i) - expected.at(i)) < 0.002, qPrintable(samplesAndTimes.at(i)));
        }
        QCOMPARE(summary.problems.size(), 0);
    }

    // The track at a bin's middle between fixes on either side of 180 degrees lies near
    // 180 degrees, never half way round the globe; the leg between them is short.
    void positionsAcrossTheDateLine_data()
    {
        QTest::addColumn<double>("before"); // at 00:02:00
        QTest::addColumn<double>("after");
        QTest::addColumn<int>("minutesApart");
        QTest::addColumn<double>("middle"); // at 00:02:30, the middle of the bin 00:00
        QTest::newRow("eastwards, half way") << 179.99 << -179.99 << 1 << 180.0;
        QTest::newRow("eastwards, a quarter on") << 179.95 << -179.95 << 2 << 179.975;
        QTest::newRow("westwards, a quarter on") << -179.95 << 179.95 << 2 << -179.975;
    }

    void positionsAcrossTheDateLine()
    {
        QFETCH(double, before);
        QFETCH(double, after);
        QFETCH(int, minutesApart);
        QFETCH(double, middle);
        const QDateTime t0(QDate(2026, 7, 11), QTime(0, 2), Qt::UTC);
        EsasCampaign c = campaign();
        c.maxLegSeconds = 180;
        QTemporaryDir dir;
        EsasExporter::Summary summary;
        const QByteArray file =
            fileOf(EsasExporter(c, EsasLookups()),
                   store(dir, {fixAtUtc(t0, 60, before),
                               fixAtUtc(t0.addSecs(60 * minutesApart), 60, after)}),
                   &summary);
        const QList<QStringList> positions = recordsOf(file, "EP");
        QCOMPARE(positions.size(), 1);
        QVERIFY2(qAbs(positions.first().at(5).toDouble() - middle) < 1e-6,
                 qPrintable(positions.first().join(' ')));
        // Some 0.02 to 0.2 degrees of longitude at 60 N: at most 12 km.
        QVERIFY2(positions.first().at(6).toDouble() < 12, qPrintable(positions.first().join(' ')));
        QCOMPARE(summary.problems.size(), 0);
    }

    // A bin without fixes of its own takes the nearest fix of its transect within the gap
    // bound; where there is none, its observations are left out and named, never placed at
    // 0,0 or at a position of their own.
    void noPositionIsInvented()
    {
        const QDateTime t0(QDate(2026, 7, 11), QTime(0, 0), Qt::UTC);
        QList<ObservationRow> rows;
        rows << observationAtUtc(t0.addSecs(9 * 60 + 30), "NOFU"); // record 1: fix at 00:10
        rows << observationAtUtc(t0.addSecs(2 * 60), "BLKI");      // record 2: none near
        ObservationRow late = observationAtUtc(t0.addSecs(30 * 60), "COMU"); // record 3
        late.set("latitude_wgs84", 58.0);
        late.set("longitude_wgs84", -171.0);
        rows << late;
        for (int second = 600; second <= 1200; second += 10) {
            rows << fixAtUtc(t0.addSecs(second), 57.5, -170.5);
        }
        QTemporaryDir dir;
        EsasExporter::Summary summary;
        const QByteArray file =
            fileOf(EsasExporter(campaign(), EsasLookups()), store(dir, rows), &summary);
        const QList<QStringList> positions = recordsOf(file, "EP");
        QCOMPARE(positions.size(), 4); // 00:05 (by its neighbour), 00:10, 00:15, 00:20
        for (const QStringList& position : positions) {
            QCOMPARE(position.mid(4, 2), QStringList({"57.500000", "-170.500000"}));
        }
        QCOMPARE(positions.first().at(3), QString("00:05:00"));
        QCOMPARE(recordsOf(file, "EO").size(), 1);
        QCOMPARE(summary.observations, 1);
        QCOMPARE(summary.withoutPosition,
                 QStringList({"record 2 (2026-07-10 16:02:00)", "record 3 (2026-07-10 16:30:00)"}));
        QVERIFY(EsasExporter::describe(summary, "f").contains("record 2 (2026-07-10 16:02:00)"));
        QCOMPARE(summary.problems.size(), 0);
    }

    // A clock put back an hour on the way (local time goes from UTC-7 to UTC-8): the rows
    // are taken in UTC order, and the file is the one of a clock that stayed.
    void aClockPutBackKeepsTheTrackInUtcOrder()
    {
        const QDateTime t0(QDate(2026, 7, 10), QTime(23, 40), Qt::UTC);
        QList<ObservationRow> changed;
        QList<ObservationRow> steady;
        for (int minute = 0; minute < 20; ++minute) {
            const QDateTime at = t0.addSecs(60 * minute);
            changed << fixAtUtc(at, 57.0 + 0.01 * minute, -170, true, minute < 10 ? -420 : -480);
            steady << fixAtUtc(at, 57.0 + 0.01 * minute, -170);
        }
        QTemporaryDir first;
        QTemporaryDir second;
        EsasExporter::Summary summary;
        const EsasExporter exporter(campaign(), EsasLookups());
        const QList<QStringList> positions =
            recordsOf(fileOf(exporter, store(first, changed), &summary), "EP");
        QCOMPARE(positions, recordsOf(fileOf(exporter, store(second, steady), &summary), "EP"));
        double distance = 0;
        for (const QStringList& position : positions) {
            distance += position.at(6).toDouble();
        }
        QVERIFY2(qAbs(distance - 19 * legKm) < 0.003, qPrintable(QString::number(distance)));
    }

    // A file that does not pass its check is not written, and an earlier file of the same
    // name stays as it was.
    void aFileThatFailsItsCheckIsNotWritten()
    {
        QTemporaryDir dir;
        EsasCampaign c = campaign();
        c.dataAccess = "Sometimes";
        QFile earlier(dir.filePath("esas.txt"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
        earlier.close();
        EsasExporter::Summary summary;
        QVERIFY(EsasExporter(c, EsasLookups())
                    .write(cruiseRows(dir), earlier.fileName(), &summary)
                    .ok());
        QVERIFY(!summary.problems.isEmpty());
        QCOMPARE(summary.problems.first().line, 2);
        QVERIFY2(summary.problems.first().text.startsWith("the campaign file: DataAccess"),
                 qPrintable(summary.problems.first().text));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier\n"));
    }

    // A problem is told by the row it comes from and the column to fix there, not by a line
    // of a file that was never written; rows on transect without a transect width are named
    // before anything is written.
    void problemsNameTheRowToFix()
    {
        const QDateTime t0(QDate(2026, 7, 11), QTime(0, 0), Qt::UTC);
        QList<ObservationRow> rows{fixAtUtc(t0, 57, -170), fixAtUtc(t0.addSecs(60), 57.01, -170)};
        rows.first().set("beaufort", 13);
        QTemporaryDir dir;
        const QString out = dir.filePath("esas.txt");
        EsasExporter::Summary summary;
        QVERIFY(
            EsasExporter(campaign(), EsasLookups()).write(store(dir, rows), out, &summary).ok());
        QCOMPARE(summary.problems.size(), 1);
        QCOMPARE(summary.problems.first().text,
                 QString("track point record 1 (2026-07-10 16:00:00): WindForce \"13\": not one "
                         "of its codes (fix its Beaufort)"));
        QVERIFY(!QFile::exists(out));

        rows.first().set("beaufort", 3);
        rows.last().set("tx_width", "");
        QTemporaryDir second;
        const StoreResult refused =
            EsasExporter(campaign(), EsasLookups()).write(store(second, rows), out, &summary);
        QCOMPARE(refused.error(), QString("1 row(s) on transect have no transect width (TxWidth): "
                                          "track point record 2 (2026-07-10 16:01:00); set it in "
                                          "the review grid and export again"));
        QVERIFY(!QFile::exists(out));
    }

    // A lookups file of the configuration folder replaces the members it gives: a species
    // known by its WoRMS AphiaID is written with the type ERID and passes the check.
    void aSpeciesByItsAphiaId()
    {
        QTemporaryDir dir;
        EsasLookups lookups;
        QString error;
        QVERIFY(lookups.overlay(R"({"species": {"XXXX": "ERID:212644"}})", &error));
        EsasExporter::Summary summary;
        const QString file =
            QString::fromUtf8(fileOf(EsasExporter(campaign(), lookups), cruiseRows(dir), &summary));
        QVERIFY(file.contains("\tERID\t212644\t4\t"));
        QVERIFY(!file.contains("\tESAS\t220\t")); // the other species are no longer mapped
        QCOMPARE(summary.observations, 1);
        QVERIFY(summary.problems.isEmpty());
        QVERIFY(!lookups.overlay("[1]", &error));

        // The configuration folder's file: none keeps the defaults; a broken one is named.
        QTemporaryDir config;
        EsasLookups fromFolder;
        QVERIFY(fromFolder.overlayFolder(config.path(), &error));
        QCOMPARE(fromFolder.species.value("NOFU"), QString("220"));
        QFile broken(config.filePath("esasLookups.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not json");
        broken.close();
        QVERIFY(!fromFolder.overlayFolder(config.path(), &error));
        QVERIFY2(error.startsWith(broken.fileName()), qPrintable(error));
    }

    void zoneOffsets_data()
    {
        QTest::addColumn<QString>("gpsTime");
        QTest::addColumn<QString>("utc");
        QTest::newRow("west") << "2026-07-10T15:50:00-0800"
                              << "2026-07-10T23:50:00Z";
        QTest::newRow("east with a colon") << "2026-07-10T15:50:00+05:30"
                                           << "2026-07-10T10:20:00Z";
        QTest::newRow("utc") << "2026-07-10T15:50:00Z"
                             << "2026-07-10T15:50:00Z";
        QTest::newRow("no zone") << "2026-07-10T15:50:00"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void zoneOffsets()
    {
        QFETCH(QString, gpsTime);
        QFETCH(QString, utc);
        const std::optional<qint64> moment =
            UtcRowReader::utcOf(u"2026-07-10", u"15:50:00", gpsTime);
        QCOMPARE(moment ? QDateTime::fromSecsSinceEpoch(*moment, Qt::UTC).toString(Qt::ISODate)
                        : QString(),
                 utc);
    }
};

QTEST_GUILESS_MAIN(TestEsasExporter)
#include "tst_EsasExporter.moc"
