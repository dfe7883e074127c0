#include "EngineFixture.h"
#include "entry/HotkeyEngine.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationRow.h"

#include <cmath>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

class TestObservationLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void init() { EngineFixture::startAt(57.5, -170.25); }

    void offTransectBinStoresOff()
    {
        EngineFixture f;
        f.surveyFields.setOnOffTransect("ON");
        f.userFields.setSpecies("NOFU");
        f.userFields.setBin("OFF-TX");
        f.lifecycle.submitObs();
        QCOMPARE(f.rows().first().value("on_off_transect").toString(), QString("OFF"));
        QCOMPARE(f.rows().first().value("bin").toString(), QString("OFF-TX"));
    }

    void commentOnlyObservationIsStoredAtTheMomentOfSubmission()
    {
        EngineFixture f;
        f.settings.setRecord(7);
        f.userFields.setComments("whale blow to the north");
        f.lifecycle.submitObs();
        const QVariantMap row = f.rows().first();
        QVERIFY(row.value("species").isNull());
        QCOMPARE(row.value("comments").toString(), QString("whale blow to the north"));
        QCOMPARE(row.value("date").toString(), QString("2026-07-14"));
        QCOMPARE(row.value("time").toString(), QString("10:15:03"));
        QCOMPARE(row.value("record").toInt(), 8); // the number this start captured
        QCOMPARE(f.settings.record(), 8);
        QCOMPARE(row.value("latitude_wgs84").toDouble(), 57.5);
    }

    void storedValueRules()
    {
        EngineFixture f;
        f.userFields.setSpecies("BLKI");
        f.userFields.setCount("0");
        f.userFields.setDistance("");
        f.surveyFields.setBeaufort("0");
        f.lifecycle.submitObs();
        const QVariantMap row = f.rows().first();
        QCOMPARE(row.value("count").toString(), QString("0")); // "0" typed stays
        QVERIFY(!row.value("count").isNull());
        QCOMPARE(row.value("beaufort").toString(), QString("0"));
        QVERIFY(row.value("distance").isNull());
        QVERIFY(row.value("obs_side_io").isNull());
        QCOMPARE(row.value("record").toInt(), 1); // the first number of an empty table
    }

    void zeroOrMissingPositionIsStoredAsNull_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("not a number") << std::nan("") << std::nan("");
    }

    void zeroOrMissingPositionIsStoredAsNull()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        EngineFixture::startAt(latitude, longitude);
        EngineFixture f;
        f.userFields.setSpecies("NOFU");
        f.lifecycle.submitObs();
        QVERIFY(f.rows().first().value("latitude_wgs84").isNull());
        QVERIFY(f.rows().first().value("longitude_wgs84").isNull());
    }

    // Two observations started within one second are both kept.
    // Before the first fix of the run an observation has no position (not the start one);
    // after fixes stopped, it takes the last known position and a warning says how old.
    void noInventedPositions()
    {
        EngineFixture::startWithoutFix();
        EngineFixture f;
        EngineFixture::startAt(57.5, -170.25);
        QStringList warnings;
        connect(&f.log, &DiagnosticLog::entryLogged,
                [&](const QString& level, const QString& text) {
                    if (level == "WARNING") {
                        warnings << text;
                    }
                });
        QSignalSpy drawn(&f.lifecycle, &ObservationLifecycle::displayObservationPoint);
        f.press({"B", "L", "K", "I", "Return"});
        QCOMPARE(f.rows().size(), 1);
        QVERIFY(f.rows().first().value("latitude_wgs84").isNull());
        QVERIFY(f.rows().first().value("longitude_wgs84").isNull());
        QCOMPARE(warnings, QStringList({"no position yet: the observation is stored without one"}));
        QCOMPARE(drawn.count(), 0);

        qint64 seconds = 1000;
        f.position.setClock([&seconds] { return seconds; });
        f.moveTo(58.0, -171.0);
        seconds += 125;
        f.now = f.now.addSecs(125);
        f.press({"B", "L", "K", "I", "Return"});
        QCOMPARE(f.rows().size(), 2);
        QCOMPARE(f.rows().last().value("latitude_wgs84").toDouble(), 58.0);
        QCOMPARE(warnings.last(), QString("no fix for 125 s: the observation takes the last known "
                                          "position, 125 s old"));
    }

    // An observation keeps the quality of the fix it took its position from, as old as the
    // fix was at the stamp (not at storing); one keyed before any fix keeps none, and a
    // copy, stamped anew, keeps the quality of the fix at its own stamp.
    void observationKeepsTheQualityOfItsFix()
    {
        EngineFixture::startWithoutFix();
        EngineFixture f;
        EngineFixture::startAt(57.5, -170.25);
        const QStringList fixColumns{"fix_satellites", "fix_hdop", "fix_quality", "fix_age"};
        f.userFields.setSpecies("NOFU");
        f.lifecycle.submitObs();
        for (const QString& column : fixColumns) {
            QVERIFY2(f.rows().at(0).value(column).isNull(), qPrintable(column));
        }

        qint64 seconds = 1000;
        f.position.setClock([&seconds] { return seconds; });
        LocationHandler::Location fix;
        fix.latitude = 57.6;
        fix.longitude = -170.3;
        fix.fixQuality = 2;
        fix.satellites = 11;
        fix.hdop = 0.7;
        f.position.positionChanged(fix);
        seconds += 4;
        f.now = f.now.addSecs(4);
        f.userFields.setSpecies("BLKI");
        f.lifecycle.setLatLonTsShortcut(); // the stamp: the fix is 4 s old
        seconds += 30;
        f.now = f.now.addSecs(30);
        f.lifecycle.submitObs();
        const QVariantMap stored = f.rows().at(1);
        QCOMPARE(stored.value("fix_satellites").toInt(), 11);
        QCOMPARE(stored.value("fix_hdop").toDouble(), 0.7);
        QCOMPARE(stored.value("fix_quality").toInt(), 2);
        QCOMPARE(stored.value("fix_age").toInt(), 4);

        // A copy is stamped anew: the same fix, older by now.
        f.now = f.now.addSecs(60);
        f.lifecycle.copyLastObs();
        QTRY_COMPARE(f.rows().size(), 3);
        const QVariantMap copy = f.rows().at(2);
        for (const char* column : {"fix_satellites", "fix_hdop", "fix_quality"}) {
            QCOMPARE(copy.value(column), stored.value(column));
        }
        QVERIFY2(copy.value("fix_age").toInt() > stored.value("fix_age").toInt(),
                 qPrintable(copy.value("fix_age").toString()));
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void sameSecondObservationsAreBothStored()
    {
        EngineFixture f;
        f.userFields.setSpecies("NOFU");
        f.lifecycle.submitObs();
        f.userFields.setSpecies("BLKI");
        f.lifecycle.submitObs(); // the clock has not moved
        const QList<QVariantMap> rows = f.rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value("time").toString(), QString("10:15:03"));
        QCOMPARE(rows.at(0).value("species").toString(), QString("NOFU"));
        QCOMPARE(rows.at(1).value("time").toString(), QString("10:15:04"));
        QCOMPARE(rows.at(1).value("species").toString(), QString("BLKI"));
        QCOMPARE(f.observations.count(), 2);
        QCOMPARE(f.observations.get(0).value("timestamp").toString(),
                 QString("2026-07-14 10:15:04"));

        // The second is checked again when storing: a row that took it meanwhile moves
        // this one on, and a flock made from its start keeps the id it began with.
        f.userFields.setSpecies("TBMU");
        f.userFields.setFlockChecked(true);
        f.lifecycle.setLatLonTsShortcut();
        QCOMPARE(f.userFields.time(), QString("10:15:05"));
        ObservationRow other;
        other.set("species", "COMU");
        other.set("date", "2026-07-14");
        other.set("time", "10:15:05");
        other.set("type", "USER");
        QVERIFY(f.database.insertObservation(other).ok());
        f.lifecycle.submitObs();
        QCOMPARE(f.rows().size(), 4);
        QCOMPARE(f.rows().at(3).value("species").toString(), QString("TBMU"));
        QCOMPARE(f.rows().at(3).value("time").toString(), QString("10:15:06"));
        QCOMPARE(f.rows().at(3).value("flock_id").toString(), QString("2026-07-14_10:15:05"));
        QCOMPARE(f.session.lastFlockId(), QString("2026-07-14_10:15:05"));
    }

    void copyOfTheLastObservation()
    {
        EngineFixture f;
        f.userFields.setSpecies("TBMU");
        f.userFields.setCount("12");
        f.userFields.setObsSideIO("Offshore");
        f.userFields.setPrimaryBehavior("Flying");
        f.userFields.setFlockId("F3");
        f.lifecycle.submitObs();
        const qlonglong record = f.settings.record();

        f.now = f.now.addSecs(120);
        f.moveTo(58.0, -171.0);
        f.lifecycle.copyLastObs();
        QCOMPARE(f.guard.messages("INFO").last(),
                 QString("Copied and submitting last observation data: TBMU"));
        QTRY_COMPARE(f.rows().size(), 2);
        const QVariantMap copy = f.rows().at(1);
        QCOMPARE(copy.value("species").toString(), QString("TBMU"));
        QCOMPARE(copy.value("count").toInt(), 12);
        QCOMPARE(copy.value("obs_side_io").toString(), QString("Offshore"));
        QCOMPARE(copy.value("behavior").toString(), QString("Flying"));
        QCOMPARE(copy.value("time").toString(), QString("10:17:03"));
        // A copy is a new sighting: stamped with the moment and the position of the copy.
        QCOMPARE(copy.value("latitude_wgs84").toDouble(), 58.0);
        QCOMPARE(copy.value("longitude_wgs84").toDouble(), -171.0);
        QVERIFY(copy.value("gps_time").toString().startsWith("2026-07-14T10:17:03"));
        QCOMPARE(f.settings.record(), record + 1); // a copy is a new row: the next number
        QCOMPARE(copy.value("record").toLongLong(), record + 1);

        // The next ordinary observation carries the moment of its own start.
        f.now = f.now.addSecs(30);
        f.userFields.setSpecies("NOFU");
        f.lifecycle.setLatLonTsShortcut();
        f.now = f.now.addSecs(5);
        f.lifecycle.submitObs();
        QVERIFY(f.rows().at(2).value("gps_time").toString().startsWith("2026-07-14T10:17:33"));
    }

    void copyWithoutAnObservationTodayWarns()
    {
        EngineFixture f;
        f.userFields.setSpecies("NOFU");
        f.lifecycle.submitObs();
        f.now = f.now.addDays(1);
        f.lifecycle.copyLastObs();
        QCOMPARE(f.guard.messages("WARNING"),
                 QStringList({"No previous observation to copy for today"}));
        QTest::qWait(30);
        QCOMPARE(f.rows().size(), 1);
        QCOMPARE(f.userFields.species(), QString());
    }

    void failedStorageKeepsTheForm()
    {
        EngineFixture f;
        f.userFields.setSpecies("NOFU");
        QSqlQuery(f.connection.open().value()).exec("DROP TABLE observations");
        f.guard.expectError("error in submitObs: ");
        QVERIFY(!f.lifecycle.submitObs());
        QCOMPARE(f.userFields.species(), QString("NOFU"));
        QVERIFY(f.lifecycle.saveFailed());
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    // A count over the largest one is refused when it is submitted, with the record
    // named; the form keeps the observation, and a count within the bound stores it.
    void aCountOverTheLargestIsRefusedWithTheRecordNamed_data()
    {
        QTest::addColumn<QString>("count");
        QTest::newRow("three thousand million") << "3000000000";
        QTest::newRow("one over the largest") << "10000001";
        QTest::newRow("more digits than a whole number holds") << "99999999999999999999";
    }

    void aCountOverTheLargestIsRefusedWithTheRecordNamed()
    {
        QFETCH(QString, count);
        EngineFixture f;
        f.userFields.setSpecies("NOFU");
        f.userFields.setCount(count);
        QVERIFY(!f.lifecycle.submitObs());
        // A value as keyed, not a failure of the program: a warning.
        QCOMPARE(f.guard.messages("WARNING"),
                 QStringList({"the observation is NOT stored: record 1: count is " + count +
                              ", at most 10000000"}));
        QVERIFY(f.lifecycle.saveFailed());
        QCOMPARE(f.rows().size(), 0);
        QCOMPARE(f.userFields.count(), count);

        f.userFields.setCount("10000000");
        QVERIFY(f.lifecycle.submitObs());
        QCOMPARE(f.rows().size(), 1);
        QCOMPARE(f.rows().first().value("count").toLongLong(), 10000000);
        QCOMPARE(f.rows().first().value("record").toLongLong(), 1);
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    // A database that refuses observation rows (a trigger stands in for a failing disk):
    // the observer sees the failure, the sighting stays in the form with its stamp, new
    // species keys do not merge into it, and Return stores it once the disk is back.
    void aRefusedSaveIsShownKeptAndRetried()
    {
        EngineFixture f;
        QSqlQuery refuse(f.connection.open().value());
        QVERIFY(refuse.exec("CREATE TRIGGER refuse BEFORE INSERT ON observations "
                            "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        f.guard.expectError("error in submitObs: disk I/O error");

        f.press({"Ctrl+2", "3", "Return"});
        QCOMPARE(f.rows().size(), 0);
        QVERIFY(f.lifecycle.saveFailed());
        QVERIFY2(f.log.messageText().startsWith("error in submitObs: disk I/O error"),
                 qPrintable(f.log.messageText()));
        QCOMPARE(f.log.messageLevel(), QString("ERROR"));
        QCOMPARE(f.userFields.speciesColor(), QString("red"));
        const QString date = f.userFields.date();
        const QString time = f.userFields.time();
        const QString latitude = f.userFields.lat();
        const qlonglong record = f.settings.record();
        QCOMPARE(time, QString("10:15:03"));

        // Later keys neither merge into nor replace the unsaved sighting.
        f.now = f.now.addSecs(20);
        f.moveTo(58.0, -171.0);
        f.press({"Ctrl+3", "T", "5", "F1"});
        QCOMPARE(f.userFields.species(), QString("BLKI"));
        QCOMPARE(f.userFields.count(), QString("3"));
        QCOMPARE(f.userFields.primaryBehavior(), QString());
        QCOMPARE(f.userFields.time(), time);
        QCOMPARE(f.log.messageText(), HotkeyEngine::unsavedObservationWarning());
        QCOMPARE(f.log.messageLevel(), QString("WARNING"));

        // A retry while the disk still refuses fails again and keeps the sighting.
        f.guard.expectError("error in submitObs: disk I/O error");
        f.press({"Return"});
        QVERIFY(f.lifecycle.saveFailed());
        QCOMPARE(f.userFields.species(), QString("BLKI"));

        QVERIFY(refuse.exec("DROP TRIGGER refuse"));
        f.press({"Return"});
        const QList<QVariantMap> rows = f.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("species").toString(), QString("BLKI"));
        QCOMPARE(rows.first().value("count").toInt(), 3);
        QCOMPARE(rows.first().value("date").toString(), date);
        QCOMPARE(rows.first().value("time").toString(), time);
        QCOMPARE(rows.first().value("latitude_wgs84").toDouble(), latitude.toDouble());
        QCOMPARE(rows.first().value("record").toLongLong(), record);
        QVERIFY(!f.lifecycle.saveFailed());
        QCOMPARE(f.log.messageText(), QString("submitted obs BLKI, 3"));
        QCOMPARE(f.log.messageLevel(), QString("INFO"));

        // The next sighting is keyed as usual.
        f.press({"Ctrl+1", "Return"});
        QCOMPARE(f.rows().size(), 2);
        QCOMPARE(f.rows().last().value("species").toString(), QString("NOFU"));
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void clearingDropsTheUnsavedObservation()
    {
        EngineFixture f;
        QSqlQuery refuse(f.connection.open().value());
        QVERIFY(refuse.exec("CREATE TRIGGER refuse BEFORE INSERT ON observations "
                            "BEGIN SELECT RAISE(ABORT, 'database is read-only'); END"));
        f.guard.expectError("error in submitObs: database is read-only");
        f.press({"Ctrl+2", "Return"});
        QVERIFY(f.lifecycle.saveFailed());
        QVERIFY(refuse.exec("DROP TRIGGER refuse"));
        f.press({"Ctrl+L"});
        QVERIFY(!f.lifecycle.saveFailed());
        QCOMPARE(f.userFields.species(), QString());
        f.now = f.now.addSecs(10);
        f.press({"Ctrl+3", "Return"});
        QCOMPARE(f.rows().size(), 1);
        QCOMPARE(f.rows().first().value("species").toString(), QString("TBMU"));
        QCOMPARE(f.rows().first().value("time").toString(), QString("10:15:13"));
    }

    // Keys typed while an edit dialog is open belong to the dialog: they start no
    // observation in the main form and never touch the record being edited.
    void keysWhileAnEditDialogIsOpenStartNothing()
    {
        EngineFixture f;
        f.press({"Ctrl+1", "2", "Return"});
        QCOMPARE(f.rows().size(), 1);
        const QVariantMap edited = f.observations.get(0);
        const qlonglong record = f.settings.record();
        f.session.setEditing(true);
        f.session.setEditingRecord(edited.value("record").toInt());

        f.now = f.now.addSecs(30);
        f.moveTo(58.0, -171.0);
        f.press({"Ctrl+3", "5", "Return", "Ctrl+1", "Return"});
        QCOMPARE(f.userFields.species(), QString());
        QCOMPARE(f.userFields.time(), QString());
        QCOMPARE(f.settings.record(), record);
        QCOMPARE(f.rows().size(), 1);
        QCOMPARE(f.rows().first().value("species").toString(), QString("NOFU"));
        QCOMPARE(f.rows().first().value("count").toInt(), 2);

        // A sighting started in the main form by other means while the dialog is open
        // takes a stamp, time and record number of its own.
        f.userFields.setSpecies("TBMU");
        f.lifecycle.setLatLonTsComboBox();
        QCOMPARE(f.userFields.time(), QString("10:15:33"));
        QCOMPARE(f.userFields.lat(), QString("58.000000"));
        QCOMPARE(f.settings.record(), record + 1);
        QVERIFY(f.lifecycle.submitObs());
        QCOMPARE(f.rows().size(), 2);
        QCOMPARE(f.rows().first().value("species").toString(), QString("NOFU"));
        QCOMPARE(f.rows().last().value("species").toString(), QString("TBMU"));
        QCOMPARE(f.rows().last().value("record").toLongLong(), record + 1);
        QVERIFY(f.session.isEditing()); // the dialog is still open
    }

    void todaysObservationsFillTheListAtStart()
    {
        EngineFixture f;
        for (const char* species : {"NOFU", "BLKI", "TBMU"}) {
            f.userFields.setSpecies(species);
            f.userFields.setCount("1");
            f.lifecycle.submitObs();
            f.now = f.now.addSecs(60);
        }
        ObservationModel list;
        ObservationLifecycle restarted({f.settings, f.session, f.userFields, f.surveyFields,
                                        f.configuration, f.validator, f.database, list, f.position,
                                        f.log});
        restarted.setClock([&f] { return f.now; });
        QSignalSpy drawn(&restarted, &ObservationLifecycle::displayObservationPoint);
        restarted.getAllObservations();
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.get(0).value("species").toString(), QString("TBMU"));
        QCOMPARE(list.get(2).value("species").toString(), QString("NOFU"));
        QCOMPARE(list.get(0).value("timeValue").toString(), QString("10:17:03"));
        QCOMPARE(drawn.count(), 3);
        QCOMPARE(ObservationModel::rowText(list.get(0)), QString("10:17:03  TBMU    1         "));
    }

    // The list runs newest first whatever order its items come in (a new sighting, one
    // stored at an earlier second, one stored again at its own time stamp).
    void theListRunsNewestFirst()
    {
        ObservationModel list;
        const QStringList arriving = {"10:00:02", "10:00:05", "10:00:01",
                                      "10:00:05", "10:00:03", "10:00:06"};
        for (int i = 0; i < arriving.size(); ++i) {
            list.insertIntoObservationListModel(
                {{"timestamp", "2026-07-14 " + arriving.at(i)}, {"species", QString::number(i)}});
        }
        QStringList order;
        for (int row = 0; row < list.count(); ++row) {
            order << list.get(row).value("timestamp").toString().mid(11) + "/" +
                         list.get(row).value("species").toString();
        }
        QCOMPARE(order, QStringList({"10:00:06/5", "10:00:05/3", "10:00:03/4", "10:00:02/0",
                                     "10:00:01/2"}));
    }

    // Run once per time zone, with TZ and the expected offset from the test's environment.
    void gpsTimeCarriesTheZoneOffset()
    {
        const QString expected = qEnvironmentVariable("PELAGRIN_EXPECTED_OFFSET");
        if (expected.isEmpty()) {
            QSKIP("runs under a time zone chosen by the test runner");
        }
        EngineFixture f;
        f.now = QDateTime(QDate(2026, 1, 14), QTime(10, 15, 3)); // no daylight saving
        f.userFields.setSpecies("NOFU");
        f.lifecycle.submitObs();
        QCOMPARE(f.rows().first().value("gps_time").toString(),
                 QString("2026-01-14T10:15:03") + expected);
    }

    // The list item made from the forms at storing and the one read back from the
    // database at the next start carry the same values under the same keys.
    void listItemsFromFormsAndFromRowsAgree()
    {
        EngineFixture f;
        f.settings.setRecord(4);
        f.surveyFields.setTripId("T7");
        f.surveyFields.setVessel("Tiglax");
        f.surveyFields.setOnOffTransect("ON");
        f.userFields.setSpecies("TBMU");
        f.userFields.setCount("12");
        f.userFields.setObsSidePS("Port");
        f.userFields.setPrimaryBehavior("Flying");
        f.userFields.setUserText("kelp");
        f.userFields.setComments("with chicks");
        f.userFields.setFlockId("F3");
        f.lifecycle.submitObs();
        QVariantMap fromForms = f.observations.get(0);

        ObservationModel list;
        ObservationLifecycle restarted({f.settings, f.session, f.userFields, f.surveyFields,
                                        f.configuration, f.validator, f.database, list, f.position,
                                        f.log});
        restarted.setClock([&f] { return f.now; });
        restarted.getAllObservations();
        QVariantMap fromRow = list.get(0);
        // The form shows the position with fixed decimals, the row holds the number.
        for (const char* key : {"latitude", "longitude"}) {
            QCOMPARE(fromForms.take(key).toDouble(), fromRow.take(key).toDouble());
        }
        QCOMPARE(fromForms, fromRow);
        QCOMPARE(fromRow.value("record").toString(),
                 QString("5")); // the number this start captured
        QCOMPARE(fromRow.value("timestamp").toString(), QString("2026-07-14 10:15:03"));
    }
};

QTEST_GUILESS_MAIN(TestObservationLifecycle)
#include "tst_ObservationLifecycle.moc"
