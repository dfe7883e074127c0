#include "CoreFixture.h"
#include "entry/DataExchange.h"
#include "entry/EntrySession.h"
#include "entry/ObservationForm.h"
#include "entry/ObservationLifecycle.h"
#include "entry/TrackLogger.h"
#include "shell/AppCore.h"
#include "store/AppSettings.h"
#include "store/ObservationDatabase.h"

#include <memory>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using RecordCore = CoreOn; // a core a test keys into, started again over the same files

// Record numbers on the whole core: every stored row, observation or track point, takes
// a number of its own, and the counter goes on after the numbers stored.
struct NumberingFixture : CoreFixture
{
    NumberingFixture()
    {
        core.settings().setExportDirName(dir.filePath("export"));
        fix(position);
    }

    AppCore& current() { return restarted ? restarted->core : core; }

    static void fix(PositionHub& hub)
    {
        LocationHandler::Location location;
        location.latitude = 57.5;
        location.longitude = -170.25;
        location.timestamp = QDateTime::currentSecsSinceEpoch();
        hub.positionChanged(location);
    }

    // The first key of an observation: it captures its stamp and number.
    void start(const QString& species)
    {
        current().userFields().setSpecies(species);
        current().lifecycle().setLatLonTsShortcut();
    }

    void key(const QString& species)
    {
        start(species);
        QVERIFY(current().lifecycle().submitObs());
    }

    QSqlQuery query(const QString& sql)
    {
        QSqlQuery query(current().database().connection().open().value());
        if (!query.exec(sql)) {
            qWarning() << query.lastError().text();
        }
        return query;
    }

    // The number of the latest row of a species, or of the latest track point for "GPS".
    int recordOf(const QString& name)
    {
        QSqlQuery select(current().database().connection().open().value());
        select.prepare(name == "GPS" ? "SELECT record FROM observations WHERE type = 'GPS' "
                                       "ORDER BY rowid DESC LIMIT 1"
                                     : "SELECT record FROM observations WHERE species = ? "
                                       "ORDER BY rowid DESC LIMIT 1");
        if (name != "GPS") {
            select.addBindValue(name);
        }
        return select.exec() && select.next() ? select.value(0).toInt() : -1;
    }

    // Numbers stored more than once, and rows stored without a number.
    QStringList numberProblems()
    {
        QStringList problems;
        QSqlQuery doubled = query("SELECT record, count(*) FROM observations "
                                  "GROUP BY record HAVING count(*) > 1");
        while (doubled.next()) {
            problems << QString("record %1 on %2 rows")
                            .arg(doubled.value(0).toString(), doubled.value(1).toString());
        }
        QSqlQuery missing = query("SELECT count(*) FROM observations WHERE record IS NULL");
        if (missing.next() && missing.value(0).toInt() > 0) {
            problems << QString("%1 rows without a number").arg(missing.value(0).toInt());
        }
        return problems;
    }

    // An observation started before a track-log tick is submitted after it.
    void keyingAcrossATick()
    {
        core.settings().setRecord(20);
        core.session().setAcquisitionMode(true);
        start("NOFU");
        core.trackLogger().submitTrackPoint();
        QVERIFY(core.lifecycle().submitObs());
    }

    void copyOfTheLastObservation()
    {
        key("TBMU");
        core.lifecycle().copyLastObs();
        // The copy is submitted once its fields have settled.
        QTRY_COMPARE(recordOf("TBMU"), 2);
    }

    // A file whose highest number comes first, followed by more rows than the start-up
    // looks at, numbered from 1 as after an earlier clear.
    void importOfAFile()
    {
        QSqlDatabase db = core.database().connection().open().value();
        QVERIFY(db.transaction());
        QSqlQuery insert(db);
        QVERIFY(insert.exec("INSERT INTO observations (date, time, gps_time, type, species, "
                            "record) VALUES ('2026-07-13', '09:00:00', "
                            "'2026-07-13T09:00:00-0800', 'USER', 'LAAL', 500)"));
        insert.prepare("INSERT INTO observations (date, time, gps_time, type, latitude_wgs84, "
                       "longitude_wgs84, record) VALUES ('2026-07-13', ?, ?, 'GPS', 57.5, "
                       "-170.25, ?)");
        for (int i = 1; i <= 150; ++i) {
            const QString time = QTime(10, 0).addSecs(10 * i).toString("HH:mm:ss");
            insert.addBindValue(time);
            insert.addBindValue("2026-07-13T" + time + "-0800");
            insert.addBindValue(i);
            QVERIFY(insert.exec());
        }
        QVERIFY(db.commit());
        QVERIFY(core.dataExchange().exportCSV());
        const QDir exported(dir.filePath("export"));
        const QString file = exported.filePath(exported.entryList({"observations_*"}).first());
        core.settings().setRecord(3);
        QVERIFY(core.dataExchange().importCSV(file));
        QCOMPARE(core.settings().record(), 500);
        key("NOFU");
    }

    // Clear Data with an observation under entry: it is stored after the clear with the
    // first number of the empty table.
    void clearData()
    {
        key("NOFU");
        key("BLKI");
        start("TBMU");
        QVERIFY(core.dataExchange().clearAllData());
        QCOMPARE(core.settings().record(), 0);
        QVERIFY(core.lifecycle().submitObs());
        key("COMU");
    }

    // The program ends before its settings file caught up with the rows stored last.
    void restart()
    {
        key("NOFU");
        key("BLKI");
        key("TBMU");
        restarted =
            std::make_unique<RecordCore>(dir.filePath("storage"), dir.filePath("behind.ini"));
        fix(restarted->position);
        restarted->core.runStartupWork();
        QCOMPARE(restarted->core.settings().record(), 3);
        key("COMU");
    }

    std::unique_ptr<RecordCore> restarted;
};

class TestRecordNumbers : public QObject
{
    Q_OBJECT

private slots:
    void everyRowItsOwnNumber_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QVariantMap>("records");
        QTest::addColumn<int>("counter");
        QTest::newRow("keying across a track-log tick")
            << "tick" << QVariantMap{{"NOFU", 21}, {"GPS", 22}} << 22;
        QTest::newRow("copy of the last observation") << "copy" << QVariantMap{{"TBMU", 2}} << 2;
        QTest::newRow("import") << "import" << QVariantMap{{"LAAL", 500}, {"NOFU", 501}} << 501;
        QTest::newRow("clear data") << "clear" << QVariantMap{{"TBMU", 1}, {"COMU", 2}} << 2;
        QTest::newRow("restart") << "restart" << QVariantMap{{"TBMU", 3}, {"COMU", 4}} << 4;
    }

    void everyRowItsOwnNumber()
    {
        QFETCH(QString, scenario);
        QFETCH(QVariantMap, records);
        QFETCH(int, counter);
        NumberingFixture f;
        if (scenario == "tick") {
            f.keyingAcrossATick();
        } else if (scenario == "copy") {
            f.copyOfTheLastObservation();
        } else if (scenario == "import") {
            f.importOfAFile();
        } else if (scenario == "clear") {
            f.clearData();
        } else {
            f.restart();
        }
        if (QTest::currentTestFailed()) {
            return;
        }
        for (auto it = records.cbegin(); it != records.cend(); ++it) {
            QCOMPARE(f.recordOf(it.key()), it.value().toInt());
        }
        QCOMPARE(f.current().settings().record(), counter);
        QCOMPARE(f.numberProblems(), QStringList());
        QVERIFY2(f.guard.clean(), f.guard.report());
        if (f.restarted) {
            QVERIFY2(f.restarted->guard.clean(), f.restarted->guard.report());
        }
    }
};

QTEST_MAIN(TestRecordNumbers)
#include "tst_RecordNumbers.moc"
