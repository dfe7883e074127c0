/*
 * Tests the data checks over observation rows stored in a real database file. rowAt builds a fully
 * filled row at a second of a reference hour, with its local date and time written as on a
 * computer clock some hours behind UTC and its UTC offset in gps_time; cleanHour and clockSetBack
 * build whole surveys from it. A test copies such a survey, plants one problem with a Plant
 * function, stores the rows through the database layer and runs DataCheck over the file, comparing
 * finding lines, repeat counts, error counts and summaries. Other tests cover the fix-age limit,
 * row-by-row grouping, a clock set back an hour, a sighting's distance from the track and bounds
 * read from JSON.
 */
#include "exchange/checks/DataCheck.h"
#include "LogGuard.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationSchema.h"

#include <functional>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The data checks over a clean survey hour, and over the same hour with one problem
// planted at a time: each is found once, and the clean hour yields nothing.
namespace {

using Rows = QList<ObservationRow>;
using Plant = std::function<void(Rows&)>;

// The reference hour starts at 08:00 UTC; nine hours behind, its local times run from 23:00 to
// 23:59:59 of the previous day.
const QDateTime start(QDate(2026, 7, 10), QTime(8, 0), Qt::UTC);

// A row at a second of the hour on a computer clock some hours behind UTC (9: UTC-9).
ObservationRow rowAt(int second, const QString& type, int hoursBehind = 9)
{
    // Example: second 303 at nine hours behind reads 23:05:03 local on the previous day, and
    // gps_time ends in -0900.
    const QDateTime local = start.addSecs(second - hoursBehind * 3600);
    ObservationRow row;
    row.set("date", local.date().toString(Qt::ISODate));
    row.set("time", local.time().toString("HH:mm:ss"));
    row.set("gps_time", local.toString("yyyy-MM-ddTHH:mm:ss") +
                            QString("-%1").arg(hoursBehind, 2, 10, QChar('0')) + "00");
    row.set("type", type);
    // The record number equals the second, which is how at() and the expected lines name a row.
    row.set("record", second);
    row.set("on_off_transect", "ON");
    row.set("transect", "T1");
    row.set("tx_width", "300");
    row.set("port_observer", "KJK");
    row.set("beaufort", "3");
    row.set("port_condition", "4");
    // Heading north at 0.0001 degrees a second: some 21 knots.
    row.set("latitude_wgs84", 57.0 + 0.0001 * second);
    row.set("longitude_wgs84", -170.0);
    row.set("fix_age", 1); // a fix one second old at the stamp
    return row;
}

// A sighting of two fulmars at a second of the hour.
ObservationRow sightingAt(int second, int hoursBehind = 9)
{
    ObservationRow sighting = rowAt(second, "USER", hoursBehind);
    sighting.set("species", "NOFU");
    sighting.set("count", 2);
    sighting.set("bin", "2");
    return sighting;
}

// Fixes every 10 s for an hour; a sighting every 5 min 3 s after a fix, in the first half.
Rows cleanHour()
{
    Rows rows;
    // 360 fixes at seconds 0 to 3590 and six sightings at 3, 303 and so on to 1503, none in the
    // second half hour.
    for (int second = 0; second < 3600; second += 10) {
        rows << rowAt(second, "GPS");
        if (second % 300 == 0 && second < 1800) {
            rows << sightingAt(second + 3);
        }
    }
    return rows;
}

// Two hours on a computer whose clock was set back an hour between them (UTC-8, then
// UTC-9): the local times of the second hour repeat those of the first, five seconds
// after them. Fixes every 10 s, a sighting every 5 min 3 s after a fix, sailing on.
Rows clockSetBack()
{
    Rows rows;
    for (int second = 0; second < 7200; second += 10) {
        // The second hour is shifted 5 s later and kept one hour further behind, so second 3600
        // lands at 3605 and reads 00:00:05 local, five seconds after the first hour's 00:00:00.
        const int at = second < 3600 ? second : second + 5;
        const int hoursBehind = second < 3600 ? 8 : 9;
        rows << rowAt(at, "GPS", hoursBehind);
        if (second % 300 == 0) {
            // Sightings run through both hours: 24 in all, one every 300 s.
            rows << sightingAt(at + 3, hoursBehind);
        }
    }
    return rows;
}

// The row stored at a second of the hour.
ObservationRow& at(Rows& rows, int second)
{
    // When no row has that record the first row is returned, so rows must not be empty.
    for (ObservationRow& row : rows) {
        if (row.value("record").toInt() == second) {
            return row;
        }
    }
    return rows.first();
}

} // namespace

class TestDataCheck : public QObject
{
    Q_OBJECT

    // The rows stored by the core in a database file of the folder.
    static QString stored(const QTemporaryDir& dir, const Rows& rows)
    {
        // A connection, log and guard of its own, all gone once the function returns, so a check
        // later opens the file by path alone.
        DatabaseConnection connection(dir.filePath("storage"));
        DiagnosticLog log(connection);
        LogGuard guard(log);
        ObservationDatabase database(connection, log);
        database.dbInit();
        for (const ObservationRow& row : rows) {
            // A row the database refuses is only warned about, and the check then runs over fewer
            // rows.
            if (!database.insertObservation(row).ok()) {
                qWarning() << "not stored";
            }
        }
        return connection.filePath();
    }

    static QList<DataCheck::Finding> checked(const QString& databaseFile,
                                             DataCheck::Grouping grouping,
                                             const DataCheckBounds& bounds = DataCheckBounds())
    {
        const StoreValue<QList<DataCheck::Finding>> findings =
            DataCheck(bounds, {"NOFU", "BLKI"}).run(databaseFile, {}, {}, grouping);
        if (!findings.ok()) {
            qWarning() << findings.error();
        }
        return findings.value();
    }

    static QList<DataCheck::Finding>
    check(const Rows& rows, DataCheck::Grouping grouping = DataCheck::Grouping::TrackPointRuns,
          const DataCheckBounds& bounds = DataCheckBounds())
    {
        // The folder lives until checked returns, so the file outlasts the run.
        QTemporaryDir dir;
        return checked(stored(dir, rows), grouping, bounds);
    }

private slots:
    void aCleanHourHasNoFinding()
    {
        QStringList lines;
        for (const DataCheck::Finding& finding : check(cleanHour())) {
            lines << finding.line();
        }
        QCOMPARE(lines, QStringList());
    }

    void eachPlantedProblemIsFoundOnce_data()
    {
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("repeats");
        // Builds a Plant that sets one column of the row at a second; it captures by value, since
        // it runs after this function returns.
        const auto row = [](int second, const char* column, const QVariant& value) {
            return Plant([=](Rows& rows) { at(rows, second).set(column, value); });
        };
        QTest::newRow("sighting without a position") << Plant([](Rows& rows) {
            // Record 303 is the second sighting, local 23:05:03.
            at(rows, 303).set("latitude_wgs84", QVariant());
            at(rows, 303).set("longitude_wgs84", QVariant());
        }) << "2026-07-09 23:05:03 record 303 USER error: sighting without a position"
                                                     << 0;
        QTest::newRow("sighting far from the track")
            << row(603, "latitude_wgs84", 57.2)
            << "2026-07-09 23:10:03 record 603 USER warning: sighting 15.6 km from the track at "
               "its time"
            << 0;
        QTest::newRow("a jump of the track")
            << Plant([](Rows& rows) {
                   // Every row from record 2500 on moves 0.05 degrees north, so the step from 2490
                   // to 2500 is 0.051 degrees in 10 s; later steps are back to 0.001, so only that
                   // one is a jump.
                   for (ObservationRow& r : rows) {
                       if (r.value("record").toInt() >= 2500) {
                           r.set("latitude_wgs84", r.value("latitude_wgs84").toDouble() + 0.05);
                       }
                   }
               })
            << "2026-07-09 23:41:40 record 2500 GPS warning: the position jumps 5.7 km in 10 s "
               "(1104 kn)"
            << 0;
        QTest::newRow("count missing") << row(903, "count", QVariant())
                                       << "2026-07-09 23:15:03 record 903 USER error: sighting "
                                          "without a count"
                                       << 0;
        QTest::newRow("count of 0") << row(903, "count", 0)
                                    << "2026-07-09 23:15:03 record 903 USER error: sighting with "
                                       "a count of 0"
                                    << 0;
        QTest::newRow("species not in the list")
            << row(903, "species", "XXXX")
            << "2026-07-09 23:15:03 record 903 USER warning: species \"XXXX\" is not in the "
               "validation list"
            << 0;
        QTest::newRow("no bin on transect")
            << row(903, "bin", QVariant())
            << "2026-07-09 23:15:03 record 903 USER error: sighting on transect without a bin" << 0;
        QTest::newRow("a bin beyond the width")
            << Plant([](Rows& rows) {
                   // Bin 4, given in the line as reaching 300 m, against a width cut to 150 m.
                   at(rows, 903).set("bin", "4");
                   at(rows, 903).set("tx_width", "150");
               })
            << "2026-07-09 23:15:03 record 903 USER warning: bin 4 reaches 300 m, beyond the "
               "transect width of 150 m"
            << 0;
        // Record 2000 is a track point in the half hour without sightings.
        QTest::newRow("no transect") << row(2000, "transect", QVariant())
                                     << "2026-07-09 23:33:20 record 2000 GPS error: on transect "
                                        "without a transect"
                                     << 0;
        QTest::newRow("no width") << row(903, "tx_width", QVariant())
                                  << "2026-07-09 23:15:03 record 903 USER error: on transect "
                                     "without a transect width"
                                  << 0;
        QTest::newRow("no observer on five track points")
            << Plant([](Rows& rows) {
                   // Five consecutive track points, 2000 to 2040, reported as one finding on 2000
                   // with four repeats, up to 23:34:00.
                   for (int second = 2000; second < 2050; second += 10) {
                       at(rows, second).set("port_observer", QVariant());
                   }
               })
            << "2026-07-09 23:33:20 record 2000 GPS error: on transect without an observer "
               "(and 4 more track points to 23:34:00)"
            << 4;
        QTest::newRow("no Beaufort") << row(2000, "beaufort", QVariant())
                                     << "2026-07-09 23:33:20 record 2000 GPS error: on transect "
                                        "without a Beaufort"
                                     << 0;
        QTest::newRow("Beaufort beyond 12")
            << row(2000, "beaufort", "13")
            << "2026-07-09 23:33:20 record 2000 GPS error: Beaufort \"13\" is not 0 to 12" << 0;
        QTest::newRow("condition beyond 5")
            << row(2000, "port_condition", "7")
            << "2026-07-09 23:33:20 record 2000 GPS error: port condition \"7\" is not 0 to 5" << 0;
        QTest::newRow("Return pressed twice")
            << Plant([](Rows& rows) {
                   // A second sighting at 904 with the same species, count, bin and position as
                   // 903, one second later.
                   ObservationRow twice = rowAt(904, "USER");
                   twice.set("species", "NOFU");
                   twice.set("count", 2);
                   twice.set("bin", "2");
                   twice.set("latitude_wgs84", at(rows, 903).value("latitude_wgs84"));
                   rows << twice;
               })
            << "2026-07-09 23:15:04 record 904 USER warning: the same as the sighting a second "
               "before (Return pressed twice?)"
            << 0;
        QTest::newRow("a sighting's position old at its stamp")
            << row(903, "fix_age", 25)
            << "2026-07-09 23:15:03 record 903 USER warning: position older than 10 s at the stamp"
            << 0;
        QTest::newRow("five track points with old positions")
            << Plant([](Rows& rows) {
                   for (int second = 2000; second < 2050; second += 10) {
                       at(rows, second).set("fix_age", 40);
                   }
               })
            << "2026-07-09 23:33:20 record 2000 GPS warning: position older than 10 s at the "
               "stamp (and 4 more track points to 23:34:00)"
            << 4;
        QTest::newRow("a sighting before the day's first track point")
            << Plant([](Rows& rows) { rows << sightingAt(-5); })
            << "2026-07-09 22:59:55 record -5 USER warning: sighting before the day's first "
               "track point (23:00:00)"
            << 0;
        QTest::newRow("a sighting after the day's last track point")
            << Plant([](Rows& rows) { rows << sightingAt(3595); })
            << "2026-07-09 23:59:55 record 3595 USER warning: sighting after the day's last "
               "track point (23:59:50)"
            << 0;
        QTest::newRow("a record number twice")
            << row(903, "record", 900)
            << "2026-07-09 23:15:03 record 900 USER warning: record number 900 is also that of "
               "the row of 23:15:00 GPS"
            << 0;
        QTest::newRow("a gap in the track on transect")
            << Plant([](Rows& rows) {
                   // Removing records 2001 to 2299 drops the fixes 2010 to 2290, leaving 300 s on
                   // transect between 2000 and 2300; no sighting falls in that span.
                   rows.erase(std::remove_if(rows.begin(), rows.end(),
                                             [](const ObservationRow& r) {
                                                 const int second = r.value("record").toInt();
                                                 return second > 2000 && second < 2300;
                                             }),
                              rows.end());
               })
            << "2026-07-09 23:38:20 record 2300 GPS warning: no track point for 5 min 0 s while "
               "on transect"
            << 0;
    }

    void eachPlantedProblemIsFoundOnce()
    {
        QFETCH(Plant, plant);
        QFETCH(QString, line);
        QFETCH(int, repeats);
        Rows rows = cleanHour();
        plant(rows);
        // The default TrackPointRuns grouping and default bounds.
        const QList<DataCheck::Finding> findings = check(rows);
        QStringList lines;
        for (const DataCheck::Finding& finding : findings) {
            lines << finding.line();
        }
        // The whole list must equal the one line, so a plant that also sets off another check
        // fails here.
        QCOMPARE(lines, QStringList{line});
        QCOMPARE(findings.first().repeats, repeats);
        // A line for several track points is one finding, one error or warning.
        QCOMPARE(DataCheck::errorCount(findings), line.contains(" error: ") ? 1 : 0);
        // The summary counts findings, not rows, so a five-point run still reads 1 finding(s).
        QCOMPARE(DataCheck::summaryOf(findings), line.contains(" error: ")
                                                     ? "1 finding(s): 1 error(s), 0 warning(s)"
                                                     : "1 finding(s): 0 error(s), 1 warning(s)");
    }

    // The age that counts as old is the fix-age limit of the settings; a file written before
    // the fix's quality was stored is checked as before, without that finding.
    void fixAgeAgainstItsLimit()
    {
        Rows rows = cleanHour();
        // A fix age of 25 s: no finding with a 30 s limit, one with a 20 s limit.
        at(rows, 903).set("fix_age", 25);
        DataCheckBounds bounds;
        bounds.fixAgeSeconds = 30;
        QVERIFY(check(rows, DataCheck::Grouping::TrackPointRuns, bounds).isEmpty());
        bounds.fixAgeSeconds = 20;
        QCOMPARE(check(rows, DataCheck::Grouping::TrackPointRuns, bounds).size(), 1);

        QTemporaryDir dir;
        const QString older = stored(dir, rows);
        {
            // A connection of its own name, in a scope so the QSqlDatabase handle is gone before
            // removeDatabase, which expects no copy still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "older");
            db.setDatabaseName(older);
            QVERIFY(db.open());
            for (const QString& column : ObservationSchema::fixColumnNames()) {
                QSqlQuery drop(db);
                QVERIFY2(drop.exec("ALTER TABLE observations DROP COLUMN " + column),
                         qPrintable(drop.lastError().text()));
            }
        }
        QSqlDatabase::removeDatabase("older");
        // With the fix columns gone the 25 s age is not there to read, so even under the 20 s
        // limit the run must succeed and find nothing.
        const StoreValue<QList<DataCheck::Finding>> findings =
            DataCheck(bounds, {"NOFU"}).run(older, {}, {});
        QVERIFY2(findings.ok(), qPrintable(findings.error()));
        QVERIFY(findings.value().isEmpty());
    }

    // The review grid flags rows one by one: each track point of a run has its own
    // finding, naming its own row.
    void eachRowOfARunOnItsOwn()
    {
        Rows rows = cleanHour();
        for (int second = 2000; second < 2050; second += 10) {
            at(rows, second).set("port_observer", QVariant());
        }
        at(rows, 903).set("count", 0);
        // EachRow grouping: the missing observers give five findings, each with repeats 0 and its
        // own row id, plus the count of 0; six distinct non-zero ids and six errors.
        const QList<DataCheck::Finding> findings = check(rows, DataCheck::Grouping::EachRow);
        QStringList lines;
        QSet<qint64> rowIds;
        for (const DataCheck::Finding& finding : findings) {
            lines << finding.line();
            QCOMPARE(finding.repeats, 0);
            rowIds << finding.rowId;
        }
        QCOMPARE(lines,
                 QStringList({"2026-07-09 23:15:03 record 903 USER error: sighting with a count "
                              "of 0",
                              "2026-07-09 23:33:20 record 2000 GPS error: on transect without an "
                              "observer",
                              "2026-07-09 23:33:30 record 2010 GPS error: on transect without an "
                              "observer",
                              "2026-07-09 23:33:40 record 2020 GPS error: on transect without an "
                              "observer",
                              "2026-07-09 23:33:50 record 2030 GPS error: on transect without an "
                              "observer",
                              "2026-07-09 23:34:00 record 2040 GPS error: on transect without an "
                              "observer"}));
        QCOMPARE(rowIds.size(), 6);
        QVERIFY(!rowIds.contains(0));
        QCOMPARE(DataCheck::errorCount(findings), 6);
    }

    // A clock set back an hour repeats the local times: read in UTC order, the two hours
    // follow each other and check clean, in runs and row by row (the review grid), while a
    // problem planted in the repeated hour is still found, once.
    void aClockSetBackAnHourChecksInUtcOrder_data()
    {
        QTest::addColumn<Plant>("plant");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("nothing wrong") << Plant([](Rows&) {}) << QStringList();
        QTest::newRow("a sighting far from the track in the repeated hour")
            << Plant([](Rows& rows) { at(rows, 4508).set("latitude_wgs84", 57.6); })
            << QStringList{"2026-07-10 00:15:08 record 4508 USER warning: sighting 16.6 km "
                           "from the track at its time"};
        QTest::newRow("a count of 0 in the first hour")
            << Plant([](Rows& rows) { at(rows, 903).set("count", 0); })
            << QStringList{"2026-07-10 00:15:03 record 903 USER error: sighting with a count "
                           "of 0"};
        QTest::newRow("a gap in the repeated hour")
            << Plant([](Rows& rows) {
                   rows.erase(std::remove_if(rows.begin(), rows.end(),
                                             [](const ObservationRow& r) {
                                                 const int second = r.value("record").toInt();
                                                 // Removes records 5006 to 5304: the fixes 5015 to
                                                 // 5295 and the sighting at 5108, leaving 300 s
                                                 // between the fixes 5005 and 5305.
                                                 return second > 5005 && second < 5305;
                                             }),
                              rows.end());
               })
            << QStringList{"2026-07-10 00:28:25 record 5305 GPS warning: no track point for 5 "
                           "min 0 s while on transect"};
    }

    void aClockSetBackAnHourChecksInUtcOrder()
    {
        QFETCH(Plant, plant);
        QFETCH(QStringList, lines);
        Rows rows = clockSetBack();
        plant(rows);
        QTemporaryDir dir;
        const QString database = stored(dir, rows);
        // Both groupings must give the same lines over the one stored file.
        for (const DataCheck::Grouping grouping :
             {DataCheck::Grouping::TrackPointRuns, DataCheck::Grouping::EachRow}) {
            QStringList found;
            for (const DataCheck::Finding& finding : checked(database, grouping)) {
                found << finding.line();
            }
            QCOMPARE(found, lines);
        }
    }

    // A sighting is measured against the track between the fixes on both sides of it in
    // time, each only when within the gap bound (here 30 min) of it: fixes at 08:00 and
    // 08:30 UTC along a meridian, sailed north or south; a fix beyond the bound on one side
    // leaves the sighting to the fix on the other.
    void sightingAgainstTheTrackOnBothSides_data()
    {
        QTest::addColumn<QList<QPointF>>("fixes"); // x: second, y: latitude; on 170 W
        QTest::addColumn<QPointF>("sighting");     // x: second, y: latitude
        QTest::addColumn<double>("east");          // the sighting's degrees east of 170 W
        QTest::addColumn<QStringList>("lines");
        // Fixes at seconds 0 and 1800, that is 08:00 and 08:30 UTC, 0.15 degrees of latitude
        // apart; the sighting at 900 is halfway, at 57.075.
        const QList<QPointF> north{{0, 57.0}, {1800, 57.15}};
        const QList<QPointF> south{{0, 57.15}, {1800, 57.0}};
        const QString far = "2026-07-09 23:15:00 record 900 USER warning: sighting 5.0 km from "
                            "the track at its time";
        QTest::newRow("sailing north, on the line")
            << north << QPointF(900, 57.075) << 0.0 << QStringList();
        // 0.0826 degrees of longitude at 57.075 north is about 5.0 km, beyond the 2 km bound set
        // below.
        QTest::newRow("sailing north, 5 km off")
            << north << QPointF(900, 57.075) << 0.0826 << QStringList{far};
        QTest::newRow("sailing south, on the line")
            << south << QPointF(900, 57.075) << 0.0 << QStringList();
        QTest::newRow("sailing south, 5 km off")
            << south << QPointF(900, 57.075) << 0.0826 << QStringList{far};
        // The fix at 3000 is 2100 s after the sighting, past the 1800 s bound, so only the fix at
        // 0, at the sighting's own 57.0, counts and nothing is found; a line on to 57.2 would put
        // the track some 0.06 degrees north of it at 900.
        QTest::newRow("the fix after beyond the bound")
            << QList<QPointF>{{0, 57.0}, {3000, 57.2}} << QPointF(900, 57.0) << 0.0
            << QStringList();
        // The mirror case: the fix at 0 is 2100 s before the sighting at 2100, so the fix at 3000,
        // 900 s after and at 57.0, decides.
        QTest::newRow("the fix before beyond the bound")
            << QList<QPointF>{{0, 57.2}, {3000, 57.0}} << QPointF(2100, 57.0) << 0.0
            << QStringList();
    }

    void sightingAgainstTheTrackOnBothSides()
    {
        QFETCH(QList<QPointF>, fixes);
        QFETCH(QPointF, sighting);
        QFETCH(double, east);
        QFETCH(QStringList, lines);
        Rows rows;
        for (const QPointF& fix : fixes) {
            ObservationRow row = rowAt(int(fix.x()), "GPS");
            row.set("latitude_wgs84", fix.y());
            rows << row;
        }
        ObservationRow seen = sightingAt(int(sighting.x()));
        seen.set("latitude_wgs84", sighting.y());
        seen.set("longitude_wgs84", -170.0 + east);
        rows << seen;
        DataCheckBounds bounds;
        // Half an hour as the gap bound and 2 km as the distance bound; findings of other checks
        // are filtered out below, so only the distance check is compared.
        bounds.gapSeconds = 1800;
        bounds.sightingFromTrackKm = 2;
        QStringList found;
        for (const DataCheck::Finding& finding :
             check(rows, DataCheck::Grouping::TrackPointRuns, bounds)) {
            if (finding.text.contains("from the track")) {
                found << finding.line();
            }
        }
        QCOMPARE(found, lines);
    }

    void boundsFromTheirFile_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("all built in") << QByteArray("{}") << QString();
        QTest::newRow("some given")
            << QByteArray(R"({"jumpKnots": 25, "gapSeconds": 120})") << QString();
        // Zero counts as not positive.
        QTest::newRow("not positive") << QByteArray(R"({"sightingFromTrackKm": 0})")
                                      << "sightingFromTrackKm must be a positive number";
        QTest::newRow("a bin without its edge")
            << QByteArray(R"({"binOuterMetres": {"1": "fifty"}})")
            << "binOuterMetres: bin \"1\" needs a positive number";
        QTest::newRow("not an object") << QByteArray("[1]") << "not a JSON object";
    }

    void boundsFromTheirFile()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QString told;
        // fromJson returns no value exactly when it reports an error, and fills told with that
        // error.
        const std::optional<DataCheckBounds> bounds = DataCheckBounds::fromJson(json, &told);
        QCOMPARE(bounds.has_value(), error.isEmpty());
        QCOMPARE(told, error);
        // Only the row giving jumpKnots: both given bounds are taken, and sightingFromTrackKm
        // keeps its built-in 5.
        if (json.contains("jumpKnots")) {
            QCOMPARE(bounds->jumpKnots, 25.0);
            QCOMPARE(bounds->gapSeconds, 120);
            QCOMPARE(bounds->sightingFromTrackKm, 5.0);
        }
    }
};

QTEST_GUILESS_MAIN(TestDataCheck)
#include "tst_DataCheck.moc"
