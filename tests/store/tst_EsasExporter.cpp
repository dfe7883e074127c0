/*
 * Tests EsasExporter, which turns observation rows read from the database into an ESAS
 * tab-separated file of FI, EC, ES, EP and EO records and fills in a Summary of counts and check
 * problems. cruiseRows stores a hand-made cruise through ObservationDatabase and reads it back as
 * maps ordered by date and time. campaign() parses fixed campaign JSON, and EsasLookups maps
 * species codes and can be overlaid from JSON or from a configuration folder. The tests compare
 * the whole file, cross-check the counts, distances and times it contains, map a species by
 * AphiaID, and convert gps_time to UTC.
 */
#include "LogGuard.h"
#include "store/DiagnosticLog.h"
#include "store/EsasExporter.h"
#include "store/ObservationDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// This is the length of each one-minute leg below, since rowAt moves the latitude 0.01 degrees
// north per minute.
constexpr double legKm = 1.1119510; // 0.01 degrees of latitude

// A row of the cruise: local time at UTC-8 on 10 July, stamped with its zone offset.
ObservationRow rowAt(const QString& localTime, const QString& type, const QString& transect,
                     int minuteOfTrack = -1)
{
    // The string has no zone, so this is a plain local moment, and only gps_time below records the
    // offset.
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
    // The default minute of -1 clamps to 0, which gives latitude 57.00; minute 5, for example,
    // gives 57.05.
    row.set("latitude_wgs84", 57.0 + 0.01 * std::max(0, minuteOfTrack));
    row.set("longitude_wgs84", -170.0);
    return row;
}

ObservationRow sighting(const QString& localTime, const QString& species, int count,
                        const QString& bin, const QString& behaviour, int minuteOfTrack,
                        const QString& transect = "T1")
{
    // Sightings are USER rows, placed at the latitude of the minute of track they are given.
    ObservationRow row = rowAt(localTime, "USER", transect, minuteOfTrack);
    row.set("species", species);
    row.set("count", count);
    row.set("bin", bin);
    row.set("behavior", behaviour);
    return row;
}

} // namespace

// A small cruise by hand: two UTC days (15:50 to 16:09 local at UTC-8 crosses UTC
// midnight), a change of transect, a species without an ESAS code, a flock and a sighting
// off transect; the file expected is written out in full.
class TestEsasExporter : public QObject
{
    Q_OBJECT

    QList<QVariantMap> cruiseRows(QTemporaryDir& dir)
    {
        DatabaseConnection connection(dir.path());
        DiagnosticLog log(connection);
        LogGuard guard(log);
        ObservationDatabase database(connection, log);
        database.dbInit();
        QList<ObservationRow> rows;
        for (int minute = 0; minute < 20; ++minute) {
            // One GPS fix per minute runs from 15:50 to 16:09 local; minutes 0 to 14 are on T1 and
            // 15 to 19 are on T2.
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
        // The tab inside the comment comes out as a space in the file, since a tab there would
        // split the field.
        flock.set("comments", "with\tkittiwakes");
        // The lower-case code with bin OFF-TX and the same flock id is exported as a second COMU
        // record of group G1, marked FALSE.
        ObservationRow flockOutside = sighting("16:01:01", "comu", 1, "OFF-TX", "Sitting", 11);
        flockOutside.set("flock_id", "F12");
        ObservationRow offTransect = sighting("16:06:00", "TBMU", 7, "1", "Sitting", 16, "T2");
        // Marked OFF, the TBMU row gives no EO line and is counted in summary.offTransect.
        offTransect.set("on_off_transect", "OFF");
        rows << flock << flockOutside << offTransect
             << sighting("16:07:00", "NOFU", 1, "4", "Following ship", 17, "T2");
        for (const ObservationRow& row : rows) {
            // A failed insert only warns, so it would show up as a mismatch in the expected file
            // rather than here.
            if (!database.insertObservation(row).ok()) {
                qWarning() << "not stored";
            }
        }
        QList<QVariantMap> stored;
        QSqlQuery query(connection.open().value());
        // All the rows share one local date, so ordering by the local date and time strings is
        // chronological.
        query.exec("SELECT * FROM observations ORDER BY date, time");
        while (query.next()) {
            QVariantMap row;
            for (int i = 0; i < query.record().count(); ++i) {
                row.insert(query.record().fieldName(i), query.value(i));
            }
            stored << row;
        }
        return stored;
    }

    static EsasCampaign campaign()
    {
        QString error;
        // These values feed the FI, EC and ES lines: holder 1234, country US, the campaign id,
        // side "both" and height 12.
        return *EsasCampaign::fromJson(R"({"dataRightsHolder": "1234", "country": "US",
            "campaignId": "corvane:TEST", "platformSide": "both", "platformHeight": 12,
            "samplingMethod": "1", "targetTaxa": "1", "useOfBinoculars": "1"})",
                                       &error);
    }

private slots:
    void theCruiseAsExpected()
    {
        QTemporaryDir dir;
        const QList<QVariantMap> rows = cruiseRows(dir);
        EsasExporter::Summary summary;
        const QByteArray file = EsasExporter(campaign(), EsasLookups()).write(rows, &summary);
        // This is the tail shared by the three ES lines; the 300 is the rows' tx_width, and the
        // list 0|50|100|200|300 follows it.
        const QString es = "\tZZ99\t30\tboth\t12\t300\t1\t\t1\t0|50|100|200|300\t1\t2\t";
        // S1 is T1 before UTC midnight, S2 is T1 after it and S3 is T2. Each EP covers five
        // minutes at its midpoint latitude, so P1 is 57.025, halfway between 57.00 and 57.05, with
        // distance 5 × 1.11195 = 5.560 and area 5.560 × 0.3 = 1.668. P2 to P4 lose one leg each,
        // to midnight, to the transect change or to the fifth leg missing, which gives 4.448 and
        // 1.334.
        const QStringList expected{
            "FI\t1234\tUS",
            "EC\tcorvane:TEST\tRestricted\t2026-07-10\t2026-07-11\t",
            "ES\tcorvane:TEST\tS1\t2026-07-10" + es,
            "ES\tcorvane:TEST\tS2\t2026-07-11" + es,
            "ES\tcorvane:TEST\tS3\t2026-07-11" + es,
            "EP\tS1\tP1\t23:50:00\t57.025000\t-170.000000\t5.560\t1.668\t3\t\t\t\t\t\t\tG",
            "EP\tS1\tP2\t23:55:00\t57.075000\t-170.000000\t4.448\t1.334\t3\t\t\t\t\t\t\tG",
            "EP\tS2\tP3\t00:00:00\t57.125000\t-170.000000\t4.448\t1.334\t3\t\t\t\t\t\t\tG",
            "EP\tS3\tP4\t00:05:00\t57.175000\t-170.000000\t4.448\t1.334\t3\t\t\t\t\t\t\tG",
            "EO\tP1\tO1\t\tTRUE\tESAS\t220\t3\tA\tA\t\tL\t\t\t\t\t\t",
            "EO\tP2\tO2\t\tTRUE\tESAS\t6020\t2\tF\t\t\t\t\t\t\t\t\t",
            "EO\tP3\tO3\tG1\tTRUE\tESAS\t6340\t5\tB\t\t\t\t\t\t\t\t33~60\twith kittiwakes",
            "EO\tP3\tO4\tG1\tFALSE\tESAS\t6340\t1\tE\t\t\t\t\t\t\t\t\t",
            "EO\tP4\tO5\t\tTRUE\tESAS\t220\t1\tD\t\t\t\t\t\t\t20\t\t"};
        // SkipEmptyParts lets the file end with a line break without adding an empty line to
        // compare.
        const QStringList lines = QString::fromUtf8(file).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The comparison is field by field, so a failure shows which field differs.
            QCOMPARE(lines.at(i).split('\t'), expected.at(i).split('\t'));
        }
        QStringList problems;
        for (const EsasFileCheck::Problem& problem : summary.problems) {
            problems << QString::number(problem.line) + ": " + problem.text;
        }
        QCOMPARE(problems, QStringList());
        QCOMPARE(summary.samples, 3);
        QCOMPARE(summary.positions, 4);
        // Five observations remain of the seven sightings, once the unmapped XXXX and the
        // off-transect TBMU are set aside.
        QCOMPARE(summary.observations, 5);
        QCOMPARE(summary.offTransect, 1);
        QCOMPARE(summary.unmapped.value("XXXX").records, 1);
        QCOMPARE(summary.unmapped.value("XXXX").birds, 4);
        // The 6 birds are the flock's 5 plus the lower-case comu's 1, so species codes are merged
        // case-insensitively.
        QCOMPARE(summary.bySpecies.value("COMU").birds, 6);
        QCOMPARE(summary.bySpecies.value("NOFU").records, 2);
    }

    // What the database holds on transect is what the file counts; the bins' distances
    // add up to the legs sailed within each sample; every time is UTC.
    void countsDistancesAndTimes()
    {
        QTemporaryDir dir;
        const QList<QVariantMap> rows = cruiseRows(dir);
        EsasExporter::Summary summary;
        const QByteArray file = EsasExporter(campaign(), EsasLookups()).write(rows, &summary);
        QMap<QString, qint64> stored;
        // The expected counts take on-transect USER rows without the unmapped XXXX, upper-cased so
        // that comu adds to COMU; the OFF-TX bin row is still on transect.
        for (const QVariantMap& row : rows) {
            if (row.value("type") == "USER" && row.value("on_off_transect") == "ON" &&
                row.value("species").toString().toUpper() != "XXXX") {
                stored[row.value("species").toString().toUpper()] += row.value("count").toInt();
            }
        }
        QMap<QString, qint64> exported;
        // The codes run backwards to species only for the three species this cruise exports.
        const QHash<QString, QString> code{{"220", "NOFU"}, {"6020", "BLKI"}, {"6340", "COMU"}};
        double distance = 0;
        QStringList times;
        for (const QString& line : QString::fromUtf8(file).split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('\t');
            if (f.first() == "EO") {
                exported[code.value(f.at(6))] += f.at(7).toInt();
            } else if (f.first() == "EP") {
                // Field 6 of an EP line is the sample distance in kilometres, and field 3 is the
                // UTC time.
                distance += f.at(6).toDouble();
                times << f.at(3);
            }
        }
        QCOMPARE(exported, stored);
        // 15:50 to 16:09 local at UTC-8.
        QCOMPARE(times, QStringList({"23:50:00", "23:55:00", "00:00:00", "00:05:00"}));
        // 19 legs of one minute; the two across midnight and the transect change count in
        // no sample.
        QVERIFY(qAbs(distance - 17 * legKm) < 0.003);
    }

    // A lookups file of the configuration folder replaces the members it gives: a species
    // known by its WoRMS AphiaID is written with the type ERID and passes the check.
    void aSpeciesByItsAphiaId()
    {
        QTemporaryDir dir;
        EsasLookups lookups;
        QString error;
        // The overlay replaces the whole species table, so XXXX becomes ERID 212644 and is then
        // the only observation exported.
        QVERIFY(lookups.overlay(R"({"species": {"XXXX": "ERID:212644"}})", &error));
        EsasExporter::Summary summary;
        const QString file =
            QString::fromUtf8(EsasExporter(campaign(), lookups).write(cruiseRows(dir), &summary));
        QVERIFY(file.contains("\tERID\t212644\t4\t"));
        QVERIFY(!file.contains("\tESAS\t220\t")); // the other species are no longer mapped
        QCOMPARE(summary.observations, 1);
        QVERIFY(summary.problems.isEmpty());
        // A top-level JSON array is rejected.
        QVERIFY(!lookups.overlay("[1]", &error));

        // The configuration folder's file: none keeps the defaults; a broken one is named.
        QTemporaryDir config;
        EsasLookups fromFolder;
        // A folder without esasLookups.json succeeds and keeps the defaults, such as NOFU as 220.
        QVERIFY(fromFolder.overlayFolder(config.path(), &error));
        QCOMPARE(fromFolder.species.value("NOFU"), QString("220"));
        QFile broken(config.filePath("esasLookups.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not json");
        broken.close();
        QVERIFY(!fromFolder.overlayFolder(config.path(), &error));
        // The error text begins with the path of the file that failed to parse.
        QVERIFY2(error.startsWith(broken.fileName()), qPrintable(error));
    }

    void zoneOffsets_data()
    {
        QTest::addColumn<QString>("gpsTime");
        QTest::addColumn<QString>("utc");
        QTest::newRow("west") << "2026-07-10T15:50:00-0800"
                              << "2026-07-10T23:50:00Z";
        // For example, 15:50 at +05:30 is 10:20 UTC; the offset may be written with or without a
        // colon.
        QTest::newRow("east with a colon") << "2026-07-10T15:50:00+05:30"
                                           << "2026-07-10T10:20:00Z";
        QTest::newRow("utc") << "2026-07-10T15:50:00Z"
                             << "2026-07-10T15:50:00Z";
        // Without a zone in gps_time the result is invalid, even though the row has a date and a
        // time, so utcOf does not fall back to them.
        QTest::newRow("no zone") << "2026-07-10T15:50:00"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void zoneOffsets()
    {
        QFETCH(QString, gpsTime);
        QFETCH(QString, utc);
        const QVariantMap row{{"date", "2026-07-10"}, {"time", "15:50:00"}, {"gps_time", gpsTime}};
        const QDateTime moment = EsasExporter::utcOf(row);
        QCOMPARE(moment.isValid() ? moment.toString(Qt::ISODate) : QString(), utc);
    }
};

QTEST_GUILESS_MAIN(TestEsasExporter)
#include "tst_EsasExporter.moc"
