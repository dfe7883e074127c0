#include "exchange/dwca/DwcaExporter.h"
#include "exchange/esas/EsasExporter.h"
#include "LogGuard.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The archive as Python's zipfile and csv read it, checked by read_dwca.py; empty when a
// check failed (its reason is printed).
QJsonObject readBack(const QString& archive)
{
    const Run read =
        run(QStringLiteral("python3"), {QStringLiteral(PELAGRIN_DWCA_READER), archive});
    if (read.code != 0) {
        qWarning().noquote() << read.err;
        return {};
    }
    return QJsonDocument::fromJson(read.out.toUtf8()).object();
}

// A row stored as the program stores it at a UTC moment, the computer's clock at UTC-8.
ObservationRow rowAt(const QDateTime& utc, const QString& type, bool on = true)
{
    const QDateTime local = utc.addSecs(-8 * 3600);
    ObservationRow row;
    row.set("date", local.date().toString(Qt::ISODate));
    row.set("time", local.time().toString("HH:mm:ss"));
    row.set("gps_time", local.toString("yyyy-MM-ddTHH:mm:ss") + "-0800");
    row.set("type", type);
    row.set("trip_id", "HX26");
    row.set("vessel", "Tiglax");
    row.set("on_off_transect", on ? "ON" : "OFF");
    row.set("transect", "T<1>_&");
    row.set("tx_width", "300");
    row.set("port_observer", "KJK");
    row.set("starboard_observer", "MLR");
    row.set("beaufort", "3");
    return row;
}

DwcaDescription description()
{
    return {"Seabirds <at> sea & more",
            "Counts from the bridge.",
            "Kim Observer",
            "kim@example.org",
            "CC-BY-4.0",
            "Observer K (2026) Seabirds at sea."};
}

DwcaExporter::Options options(bool skipUnknown = false)
{
    DwcaExporter::Options o;
    o.station = "ship_one";
    o.description = description();
    o.published = QDate(2026, 12, 17);
    o.skipUnknown = skipUnknown;
    return o;
}

// Extracts one entry of an archive with Python's zipfile.
QString extracted(const QString& archive, const QString& entry, const QString& folder)
{
    const Run unzip =
        run(QStringLiteral("python3"), {"-c",
                                        "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extract("
                                        "sys.argv[2], sys.argv[3])",
                                        archive, entry, folder});
    return unzip.code == 0 ? QDir(folder).filePath(entry) : QString();
}

} // namespace

// A survey day by hand, exported as a Darwin Core Archive and read back by Python's own
// zipfile and csv modules and by xmllint: the archive holds together, its counts are the
// database's, and it agrees with the ESAS export of the same day.
class TestDwcaExporter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_database;
    qint64 m_onEffortBirds = 0; // of the sightings on transect with a position

    // 20:40Z to 21:20Z on 9 July (12:40 to 13:20 local), a fix every 30 s sailing east
    // across 180 degrees near 52 N; on transect but for 21:05Z-21:10Z.
    void storeDay()
    {
        DatabaseConnection connection(m_dir.filePath(QStringLiteral("storage")));
        DiagnosticLog log(connection);
        LogGuard guard(log);
        ObservationDatabase database(connection, log);
        QVERIFY(database.dbInit().ok());
        const QDateTime start(QDate(2026, 7, 9), QTime(20, 40), Qt::UTC);
        int record = 1;
        const auto sighting = [&](int second, const QString& species, int count, const QString& bin,
                                  bool on = true, bool positioned = true, bool numbered = true) {
            ObservationRow row = rowAt(start.addSecs(second), "USER", on);
            row.set("species", species);
            row.set("count", count);
            row.set("bin", bin);
            row.set("behavior", bin == "1" ? "Flying" : "Sitting");
            row.set("age", "Adult");
            row.set("sex", "Female");
            row.set("comments", "a <b>note</b>\twith a tab");
            if (numbered) {
                row.set("record", record);
            }
            ++record;
            if (positioned) {
                row.set("latitude_wgs84", 52.0);
                row.set("longitude_wgs84", 179.99);
            }
            QVERIFY(database.insertObservation(row).ok());
        };
        sighting(-20, "NOFU", 2, "1", true, false); // before the first fix: no position
        for (int i = 0; i < 80; ++i) {
            const bool on = i < 50 || i >= 60;
            ObservationRow fix = rowAt(start.addSecs(30 * i), "GPS", on);
            fix.set("latitude_wgs84", 52.0 + 0.001 * i);
            double longitude = 179.951 + 0.002 * i;
            fix.set("longitude_wgs84", longitude > 180 ? longitude - 360 : longitude);
            QVERIFY(database.insertObservation(fix).ok());
        }
        sighting(95, "NOFU", 3, "2");
        sighting(300, "BLKI", 1, "OFF-TX");               // outside the strip, on transect
        sighting(610, "COMU", 4, "3", true, true, false); // two without a record number
        sighting(611, "COMU", 5, "3", true, true, false);
        sighting(900, "BLKI", 0, "4");              // looked for, none seen
        sighting(1600, "NOFU", 7, "OFF-TX", false); // off effort
        sighting(2000, "comu", 6, "1");
        connection.close();
        m_database = connection.filePath();
        // The birds of the sightings on transect with a position, as Python's sqlite3 reads
        // the database.
        const Run sum =
            run("python3", {"-c",
                            "import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("
                            "\"SELECT SUM(count) FROM observations WHERE type = 'USER' AND "
                            "on_off_transect = 'ON' AND latitude_wgs84 IS NOT NULL\")"
                            ".fetchone()[0])",
                            m_database});
        m_onEffortBirds = sum.out.trimmed().toLongLong();
        QCOMPARE(m_onEffortBirds, 3 + 1 + 4 + 5 + 0 + 6);
    }

private slots:
    void initTestCase()
    {
        for (const char* tool : {"python3", "xmllint"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
            }
        }
        QVERIFY(m_dir.isValid());
        storeDay();
    }

    void theDayReadBackHoldsTogether()
    {
        const QString out = m_dir.filePath("day.dwca.zip");
        DwcaExporter::Summary summary;
        QVERIFY(DwcaExporter(DwcaLookups(), options()).write(m_database, out, &summary).ok());
        QVERIFY(!summary.refused);
        QVERIFY(!QFile::exists(out + ".partial"));
        const QJsonObject archive = readBack(out);
        QVERIFY(!archive.isEmpty());
        QCOMPARE(archive["individualCount"].toInteger(), m_onEffortBirds);
        QCOMPARE(archive["counted"].toInteger(), m_onEffortBirds);
        const QJsonObject kinds = archive["eventTypes"].toObject();
        QCOMPARE(kinds["cruise"].toInt(), 1);
        QCOMPARE(kinds["sample"].toInt(), 1);
        QCOMPARE(kinds["count interval"].toInt(), summary.intervals);
        // Every sighting on transect with a position, none other; the one without a
        // position is named.
        const QJsonArray occurrences = archive["occurrences"].toArray();
        QCOMPARE(occurrences.size(), 6);
        QCOMPARE(summary.withoutPosition, QStringList{"record 1 (2026-07-09 12:39:40)"});
        QCOMPARE(summary.offEffort, 1);
        QSet<QString> ids;
        for (const QJsonValue& o : occurrences) {
            ids << o["occurrenceID"].toString();
            QVERIFY(o["occurrenceRemarks"].toString() == "a <b>note</b> with a tab");
            QCOMPARE(o["recordedBy"].toString(), QStringLiteral("KJK | MLR"));
        }
        QCOMPARE(ids.size(), 6);
        // The count of 0 is an absence.
        const auto blki0 =
            std::find_if(occurrences.begin(), occurrences.end(), [](const QJsonValue& o) {
                return o["individualCount"].toString() == "0";
            });
        QVERIFY(blki0 != occurrences.end());
        const QJsonObject absent = blki0->toObject();
        QCOMPARE(absent["occurrenceStatus"].toString(), QStringLiteral("absent"));
        QCOMPARE(absent["scientificNameID"].toString(),
                 QStringLiteral("urn:lsid:marinespecies.org:taxname:137156"));
        // The interval whose line crosses 180 degrees has it cut there.
        int crossing = 0;
        for (const QJsonValue& interval : archive["intervals"].toArray()) {
            const QString wkt = interval["footprintWKT"].toString();
            crossing += int(wkt.startsWith("MULTILINESTRING") && wkt.contains("180.000000") &&
                            wkt.contains("-180.000000"));
        }
        QCOMPARE(crossing, 1);

        // meta.xml against the published schema, eml.xml as XML.
        const QString meta = extracted(out, "meta.xml", m_dir.filePath("x"));
        const QString eml = extracted(out, "eml.xml", m_dir.filePath("x"));
        QVERIFY(!meta.isEmpty() && !eml.isEmpty());
        const Run valid = run("xmllint", {"--nonet", "--noout", "--schema",
                                          QStringLiteral(PELAGRIN_DWC_SCHEMA), meta});
        QVERIFY2(valid.code == 0, qPrintable(valid.err));
        const Run wellFormed = run("xmllint", {"--nonet", "--noout", eml});
        QVERIFY2(wellFormed.code == 0, qPrintable(wellFormed.err));
        const Run title = run("xmllint", {"--nonet", "--xpath", "string(//dataset/title)", eml});
        QCOMPARE(title.out.trimmed(), description().title);
    }

    // The archive and the ESAS file of the same data: the same intervals (positions), the
    // same distance sailed, the same sightings in the strip and outside it.
    void agreesWithTheEsasExport()
    {
        const QString out = m_dir.filePath("agree.dwca.zip");
        DwcaExporter::Summary summary;
        QVERIFY(DwcaExporter(DwcaLookups(), options()).write(m_database, out, &summary).ok());
        const QJsonObject archive = readBack(out);
        QVERIFY(!archive.isEmpty());
        QString error;
        const std::optional<EsasCampaign> campaign = EsasCampaign::fromJson(
            R"({"dataRightsHolder": "1234", "country": "US", "campaignId": "corvane:TEST",
            "platformSide": "both", "platformHeight": 12, "samplingMethod": "1",
            "targetTaxa": "1", "useOfBinoculars": "1"})",
            &error);
        QVERIFY(campaign);
        EsasExporter::Summary esas;
        const QString esasFile = m_dir.filePath("agree.esas.txt");
        QVERIFY(EsasExporter(*campaign, EsasLookups()).write(m_database, esasFile, &esas).ok());
        QVERIFY(esas.problems.isEmpty());
        // The ESAS file places the sighting keyed before the first fix by the fix after it,
        // in a position of its own that sailed nothing; the archive leaves it out and names it.
        QCOMPARE(summary.withoutPosition.size(), 1);
        QCOMPARE(summary.intervals, esas.positions - 1);
        QCOMPARE(summary.occurrences, esas.observations - 1);
        QFile file(esasFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        double esasKm = 0;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("EP\t")) {
                esasKm += line.split('\t').at(6).toDouble();
            }
        }
        QVERIFY2(qAbs(archive["distanceKm"].toDouble() - esasKm) < 0.01,
                 qPrintable(QString::number(esasKm)));
    }

    void sameDataSameIdentifiers()
    {
        QStringList ids[2];
        for (int i = 0; i < 2; ++i) {
            const QString out = m_dir.filePath(QStringLiteral("again%1.dwca.zip").arg(i));
            DwcaExporter::Summary summary;
            QVERIFY(DwcaExporter(DwcaLookups(), options()).write(m_database, out, &summary).ok());
            const QJsonObject archive = readBack(out);
            for (const QJsonValue& o : archive["occurrences"].toArray()) {
                ids[i] << o["occurrenceID"].toString() + " in " + o["eventID"].toString();
            }
        }
        QCOMPARE(ids[0].size(), 6);
        QCOMPARE(ids[1], ids[0]);
        // The odd transect name is kept whole, and unambiguous, in the identifiers.
        QVERIFY2(ids[0].first().contains("ship%5Fone_HX26_T%3C1%3E%5F%26_300m_20260709_"),
                 qPrintable(ids[0].first()));
    }

    // A species code without a scientific name stops the export before anything is
    // written; told to go on, the export leaves it out and names it with its counts.
    void unknownSpeciesRefusedOrNamed()
    {
        QTemporaryDir dir;
        {
            DatabaseConnection connection(dir.filePath("storage"));
            DiagnosticLog log(connection);
            LogGuard guard(log);
            ObservationDatabase database(connection, log);
            QVERIFY(database.dbInit().ok());
            const QDateTime start(QDate(2026, 7, 9), QTime(20, 0), Qt::UTC);
            for (int i = 0; i < 10; ++i) {
                ObservationRow fix = rowAt(start.addSecs(30 * i), "GPS");
                fix.set("latitude_wgs84", 52.0 + 0.001 * i);
                fix.set("longitude_wgs84", -170.0);
                QVERIFY(database.insertObservation(fix).ok());
            }
            for (const auto& [species, count] : {std::pair{"XQZY", 4}, {"xqzy", 3}, {"NOFU", 2}}) {
                ObservationRow row = rowAt(start.addSecs(100 + count), "USER");
                row.set("species", species);
                row.set("count", count);
                row.set("bin", "1");
                row.set("latitude_wgs84", 52.0);
                row.set("longitude_wgs84", -170.0);
                QVERIFY(database.insertObservation(row).ok());
            }
            connection.close();
        }
        const QString databaseFile = DatabaseConnection(dir.filePath("storage")).filePath();
        const QString out = dir.filePath("unknown.dwca.zip");
        DwcaExporter::Summary summary;
        QVERIFY(DwcaExporter(DwcaLookups(), options()).write(databaseFile, out, &summary).ok());
        QVERIFY(summary.refused);
        QCOMPARE(DwcaPlan::describe(summary.unknown), QStringLiteral("XQZY 7 (2)"));
        QVERIFY(!QFile::exists(out) && !QFile::exists(out + ".partial"));

        QVERIFY(DwcaExporter(DwcaLookups(), options(true)).write(databaseFile, out, &summary).ok());
        QVERIFY(!summary.refused);
        QCOMPARE(summary.occurrences, 1);
        QVERIFY(DwcaExporter::describe(summary, out)
                    .contains("left out, no scientific name: XQZY 7 (2)\n"));
        QCOMPARE(readBack(out)["individualCount"].toInt(), 2);
    }

    // A run that cannot complete leaves no file under the final name or the partial one,
    // and an archive already there stays as it was.
    void failedWriteLeavesNoFile_data()
    {
        QTest::addColumn<QString>("outFile");
        QTest::addColumn<bool>("finalIsFolder");
        QTest::newRow("missing folder") << "no/such/folder/x.dwca.zip" << false;
        QTest::newRow("final name is a folder") << "taken.dwca.zip" << true;
    }

    void failedWriteLeavesNoFile()
    {
        QFETCH(QString, outFile);
        QFETCH(bool, finalIsFolder);
        QTemporaryDir dir;
        const QString out = dir.filePath(outFile);
        if (finalIsFolder) {
            QVERIFY(QDir().mkpath(out + "/inside"));
        }
        DwcaExporter::Summary summary;
        const StoreResult written =
            DwcaExporter(DwcaLookups(), options()).write(m_database, out, &summary);
        QVERIFY(!written.ok());
        QVERIFY2(written.error().contains(out), qPrintable(written.error()));
        QCOMPARE(QFileInfo(out).isFile(), false);
        QVERIFY(!QFile::exists(out + ".partial"));
    }

    void descriptionsTakenOrRefused_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("problem");
        const QString complete = R"("title": "T", "abstract": "A", "contactName": "N",
            "contactEmail": "n@example.org", "citation": "C")";
        QTest::newRow("CC0 as typed") << "{" + complete + R"(, "license": "CC0"})"
                                      << "";
        QTest::newRow("CC BY") << "{" + complete + R"(, "license": "cc by 4.0"})"
                               << "";
        QTest::newRow("other licence")
            << "{" + complete + R"(, "license": "CC-BY-NC-4.0"})"
            << R"(the licence "CC-BY-NC-4.0" is neither CC0-1.0 nor CC-BY-4.0)";
        QTest::newRow("no title") << R"({"title": " ", "license": "CC0"})"
                                  << "the title is empty";
        QTest::newRow("bad e-mail")
            << R"({"title": "T", "abstract": "A", "contactName": "N", "contactEmail": "n at x",
                "citation": "C", "license": "CC0"})"
            << R"(the contact e-mail "n at x" is no e-mail address)";
        QTest::newRow("no object") << "[1]"
                                   << "not a JSON object";
        QTest::newRow("no JSON") << "{title"
                                 << "not JSON: ";
    }

    void descriptionsTakenOrRefused()
    {
        QFETCH(QString, json);
        QFETCH(QString, problem);
        QString error;
        const std::optional<DwcaDescription> d = DwcaDescription::fromJson(json.toUtf8(), &error);
        QCOMPARE(bool(d), problem.isEmpty());
        QVERIFY2(problem.isEmpty() ? error.isEmpty() : error.startsWith(problem),
                 qPrintable(error));
        if (d) {
            QVERIFY(d->license == "CC0-1.0" || d->license == "CC-BY-4.0");
        }
    }
};

QTEST_GUILESS_MAIN(TestDwcaExporter)
#include "tst_DwcaExporter.moc"
