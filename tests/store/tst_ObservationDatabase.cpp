/*
 * Tests ObservationDatabase against a real SQLite file in a temporary folder. DatabaseFixture
 * builds, in member order, the folder, a connection to it, a DiagnosticLog and an
 * ObservationDatabase on that connection, and a LogGuard watching the log. Its helpers query
 * through the same connection and return each row as one pipe-joined string with NULL spelled out,
 * so expectations are plain string lists. The tests cover first creation, migration of older
 * layouts, where the file lies, waiting on another writer's lock, moving a taken second on,
 * clearing, recreating, stored value types and failure results.
 */
#include "LogGuard.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationSchema.h"

#include <chrono>
#include <future>
#include <memory>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <thread>

// An observation database in a temporary offline storage folder, with its log.
struct DatabaseFixture
{
    QTemporaryDir dir;
    // Members initialise in declaration order: the folder must exist before the connection takes
    // its path, and the log and database are built on the connection.
    DatabaseConnection connection{dir.path()};
    DiagnosticLog log{connection};
    ObservationDatabase database{connection, log};
    // The guard is attached last, after everything that writes to the log exists.
    LogGuard guard{log};

    QSqlDatabase handle()
    {
        const StoreValue<QSqlDatabase> db = connection.open();
        if (!db.ok()) {
            // qFatal aborts the whole test run, because no helper can work without the handle.
            qFatal("cannot open the test database: %s", qPrintable(db.error()));
        }
        return db.value();
    }

    QStringList rows(const QString& sql)
    {
        QStringList result;
        QSqlQuery query(handle());
        if (!query.exec(sql)) {
            // A failing query comes back as one row starting "SQL ERROR". The test's comparison
            // then fails and shows the driver's text instead of aborting.
            return {QStringLiteral("SQL ERROR ") + query.lastError().text()};
        }
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < query.record().count(); ++i) {
                // NULL is spelled out so it can be told apart from empty text. For example,
                // species NOFU, count 3 and no flock_id become "NOFU|3|NULL".
                fields << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
            }
            result << fields.join(QLatin1Char('|'));
        }
        return result;
    }

    QStringList tables()
    {
        return rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    }

    QStringList columnsOfObservations()
    {
        QStringList names;
        for (const QString& row : rows("PRAGMA table_info(observations)")) {
            // table_info rows are cid|name|type|..., so section 1 is the column name.
            names << row.section(QLatin1Char('|'), 1, 1);
        }
        return names;
    }

    void exec(const QString& sql)
    {
        QSqlQuery query(handle());
        if (!query.exec(sql)) {
            // A failing setup statement makes any later result meaningless, so the run stops.
            qFatal("fixture statement failed: %s", qPrintable(query.lastError().text()));
        }
    }

    // A database as an older release wrote it: the observations table of 39 columns
    // (before flock_id), its key, and the two tables that release also kept.
    void createOlderDatabase()
    {
        // This is the column order of observationColumns with flock_id left out. The user_select,
        // user_text and user_numeric columns are declared without a type.
        exec("CREATE TABLE IF NOT EXISTS observations (vessel text, tx_width text, trip_id "
             "text, transect text, record integer, port_observer text, starboard_observer text, "
             "port_condition text, starboard_condition text, beaufort integer, weather text, "
             "cloud_cover text, fog_conc text, ice_type text, ice_conc text, on_off_transect "
             "text, obs_side_io text, obs_side_ps text, species text, count integer, behavior "
             "text, behavior_secondary text, age text, sex text, plumage text, distance integer, "
             "angle integer, bin text, user_select_1, user_select_2, user_text, user_numeric, "
             "latitude_wgs84 text, longitude_wgs84 text, date text, time text, comments text, "
             "gps_time text, type text)");
        // This is the unique key on date, time and type that later inserts collide with.
        exec("CREATE UNIQUE INDEX IF NOT EXISTS observation_id_key ON observations (date, time, "
             "type)");
        // settings and track_log are extra tables that migration must keep and recreateDatabase
        // must drop.
        exec("CREATE TABLE settings (key text, value text)");
        exec("CREATE TABLE track_log (ts text, lat text, lon text)");
        exec("INSERT INTO observations (species, count, date, time, type) "
             "VALUES ('NOFU', 3, '2026-12-15', '10:00:00', 'USER')");
        exec("INSERT INTO settings VALUES ('a', 'b')");
    }
};

// The 40 columns of the observations table, in their order, as files and peers know them.
static const QStringList observationColumns{"vessel",
                                            "tx_width",
                                            "trip_id",
                                            "transect",
                                            "record",
                                            "port_observer",
                                            "starboard_observer",
                                            "port_condition",
                                            "starboard_condition",
                                            "beaufort",
                                            "weather",
                                            "cloud_cover",
                                            "fog_conc",
                                            "ice_type",
                                            "ice_conc",
                                            "on_off_transect",
                                            "obs_side_io",
                                            "obs_side_ps",
                                            "species",
                                            "count",
                                            "behavior",
                                            "behavior_secondary",
                                            "age",
                                            "sex",
                                            "plumage",
                                            "distance",
                                            "angle",
                                            "bin",
                                            "user_select_1",
                                            "user_select_2",
                                            "user_text",
                                            "user_numeric",
                                            "latitude_wgs84",
                                            "longitude_wgs84",
                                            "date",
                                            "time",
                                            "comments",
                                            "flock_id",
                                            "gps_time",
                                            "type"};

// The fix's quality, after them: columns that no exchange file carries.
static const QStringList fixColumns{"fix_satellites", "fix_hdop", "fix_quality", "fix_age"};

static ObservationRow observationAt(const QString& date, const QString& time, const QString& type)
{
    // The row holds only the three key columns; callers add the rest.
    ObservationRow row;
    row.set("date", date);
    row.set("time", time);
    row.set("type", type);
    return row;
}

class TestObservationDatabase : public QObject
{
    Q_OBJECT

private slots:
    void firstStartCreatesBothTablesAndTheIndex()
    {
        DatabaseFixture f;
        f.database.dbInit();

        // The log table is created together with observations.
        QCOMPARE(f.tables(), QStringList({"log", "observations"}));
        // On a fresh table the four fix columns follow the 40 exchange columns, and flock_id sits
        // at index 37, between comments and gps_time.
        QCOMPARE(f.columnsOfObservations(), observationColumns + fixColumns);
        QCOMPARE(f.columnsOfObservations().at(37), QString("flock_id"));
        QCOMPARE(f.rows("SELECT name FROM sqlite_master WHERE type = 'index' AND sql LIKE "
                        "'%UNIQUE%' AND tbl_name = 'observations'"),
                 QStringList({"observation_id_key"}));
        // index_info returns one row per indexed column, so 3 means the date, time and type key.
        QCOMPARE(f.rows("PRAGMA index_info(observation_id_key)").size(), 3);
        // Nothing to migrate: no INFO entry, and the log table holds no entry at all.
        QVERIFY(f.guard.entries().isEmpty());
        QCOMPARE(f.rows("SELECT count(*) FROM log"), QStringList({"0"}));
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void theFileLiesWhereLocalStorageKeepsIt()
    {
        DatabaseFixture f;
        f.database.dbInit();
        // The file is named by the hex MD5 of the database name under Databases, as Local Storage
        // names it. The .ini beside it carries the metadata Local Storage reads.
        const QString id = QCryptographicHash::hash("Pelagrin", QCryptographicHash::Md5).toHex();
        const QString base = f.dir.path() + "/Databases/" + id;
        QVERIFY(QFile::exists(base + ".sqlite"));
        QSettings ini(base + ".ini", QSettings::IniFormat);
        QCOMPARE(ini.value("Name").toString(), QString("Pelagrin"));
        // The version is empty, matching the empty version string the QML passes to
        // openDatabaseSync.
        QCOMPARE(ini.value("Version").toString(), QString());
        QCOMPARE(ini.value("Description").toString(), QString("Pelagrin db"));
        // 64 * 1024 * 1024 is 67108864, the estimated size the QML passes.
        QCOMPARE(ini.value("EstimatedSize").toLongLong(), 64LL * 1024 * 1024);
        QCOMPARE(ini.value("Driver").toString(), QString("QSQLITE"));
    }

    // On the connection the program writes through: write-ahead log, synced at commit.
    void commitsAreDurable()
    {
        DatabaseFixture f;
        f.database.dbInit();
        QSqlQuery query(f.database.connection().open().value());
        QVERIFY(query.exec("PRAGMA journal_mode") && query.next());
        QCOMPARE(query.value(0).toString(), QString("wal"));
        QVERIFY(query.exec("PRAGMA synchronous") && query.next());
        QCOMPARE(query.value(0).toInt(), 2); // FULL
    }

    // Another program writes for a moment while an observation is stored: the store
    // waits for it (up to the busy timeout) instead of failing, and both rows stay.
    void aWriteWaitsForAShortLock()
    {
        DatabaseFixture f;
        f.database.dbInit();
        ObservationRow first = observationAt("2026-07-14", "10:00:00", "USER");
        QVERIFY(f.database.insertNewObservation(first).ok());
        std::promise<void> holding;
        // A second connection outside Qt, through the SQLite C API, takes the write lock with
        // BEGIN IMMEDIATE and holds it for 300 ms.
        std::thread other([&holding, file = f.connection.filePath().toStdString()] {
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            sqlite3_exec(db,
                         "BEGIN IMMEDIATE; INSERT INTO observations (date, time, type, species) "
                         "VALUES ('2026-07-14', '10:00:01', 'USER', 'COMU')",
                         nullptr, nullptr, nullptr);
            // Setting the promise lets the main thread start its insert only once the lock is
            // held.
            holding.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        holding.get_future().wait();
        ObservationRow row = observationAt("2026-07-14", "10:00:00", "USER");
        row.set("species", "NOFU");
        // This insert has to wait out the other commit, so it succeeds only if the connection's
        // busy timeout is longer than 300 ms.
        const StoreResult stored = f.database.insertNewObservation(row);
        // Joining first makes sure the other commit is finished before the rows are read.
        other.join();
        QVERIFY2(stored.ok(), qPrintable(stored.error()));
        // The other program's row took 10:00:01 first: the new one moves on to the next
        // free second, which it can only know by reading after the other's commit.
        QCOMPARE(f.rows("SELECT time, species FROM observations ORDER BY time"),
                 QStringList({"10:00:00|NULL", "10:00:01|COMU", "10:00:02|NOFU"}));
    }

    // Statements kept for the keyed path do not keep the connection from closing: the
    // write-ahead log is folded into the database and removed.
    void closingFoldsTheWriteAheadLog()
    {
        DatabaseFixture f;
        f.database.dbInit();
        ObservationRow row = observationAt("2026-07-14", "10:00:00", "USER");
        QVERIFY(f.database.insertNewObservation(row).ok());
        // A log entry is written as well, so statements of both the database and the log are live
        // when the connection closes.
        f.log.logger("INFO", "kept statements in use");
        QVERIFY(QFile::exists(f.connection.filePath() + "-wal"));
        f.connection.close();
        // SQLite folds the -wal file into the database and deletes it when the last connection
        // closes cleanly.
        QVERIFY(!QFile::exists(f.connection.filePath() + "-wal"));
        // rows() opens the connection again and reads the row back from the main file.
        QCOMPARE(f.rows("SELECT time FROM observations"), QStringList({"10:00:00"}));
    }

    void earlierDatesComeLatestFirst()
    {
        DatabaseFixture f;
        f.database.dbInit();
        const QList<QPair<QString, QString>> stored = {{"2026-07-12", "USER"},
                                                       {"2026-07-12", "GPS"},
                                                       {"2026-07-10", "GPS"},
                                                       {"2026-07-14", "USER"},
                                                       {"2026-07-15", "USER"}};
        // A running second keeps every time distinct, so no key collides: the first row gets
        // 10:00:00, the second 10:00:01.
        int second = 0;
        for (const auto& [date, type] : stored) {
            ObservationRow row =
                observationAt(date, QString("10:00:%1").arg(second++, 2, 10, QChar('0')), type);
            QVERIFY(f.database.insertObservation(row).ok());
        }
        // Only dates strictly earlier than the argument are returned, newest first and each once.
        // The date that holds both a USER and a GPS row appears a single time.
        QCOMPARE(f.database.datesBefore("2026-07-14").value(),
                 QStringList({"2026-07-12", "2026-07-10"}));
        // With no earlier date the result is an empty list, not a failure.
        QCOMPARE(f.database.datesBefore("2026-07-10").value(), QStringList());
        QCOMPARE(f.database.datesBefore("2027-01-01").value(),
                 QStringList({"2026-07-15", "2026-07-14", "2026-07-12", "2026-07-10"}));
    }

    // A second observation of a second already taken moves to the next free one, over
    // midnight into the next day.
    void theNextFreeSecondCrossesMidnight()
    {
        DatabaseFixture f;
        f.database.dbInit();
        // Three inserts all ask for the last second of the year. The first keeps it, the second
        // rolls over into the next day's first second, and the third takes the second after that.
        for (int i = 0; i < 3; ++i) {
            ObservationRow row = observationAt("2026-12-31", "23:59:59", "USER");
            QVERIFY(f.database.insertNewObservation(row).ok());
        }
        QCOMPARE(
            f.rows("SELECT date, time FROM observations ORDER BY date, time"),
            QStringList({"2026-12-31|23:59:59", "2027-01-01|00:00:00", "2027-01-01|00:00:01"}));
    }

    void olderDatabaseGainsFlockIdAndKeepsItsRows()
    {
        DatabaseFixture f;
        // The older tables exist before dbInit, so dbInit has to migrate them.
        f.createOlderDatabase();
        f.database.dbInit();

        const QStringList columns = f.columnsOfObservations();
        // 39 old columns plus flock_id plus four fix columns make 44. The added ones are appended
        // after type, hence mid(39).
        QCOMPARE(columns.size(), 44);
        QCOMPARE(columns.mid(39), QStringList{"flock_id"} + fixColumns);
        QCOMPARE(f.rows("SELECT species, count, flock_id FROM observations"),
                 QStringList({"NOFU|3|NULL"}));
        // Migration leaves settings and track_log in place.
        QCOMPARE(f.tables(), QStringList({"log", "observations", "settings", "track_log"}));
        const QString info = "Migrating database: adding flock_id column to observations table.";
        const QString fixInfo =
            "Migrating database: adding the GPS fix quality columns to observations table.";
        QCOMPARE(f.guard.messages("INFO"), QStringList({info, fixInfo}));
        // Each migration message reaches both the guard and the log table.
        QCOMPARE(f.rows("SELECT level, message FROM log"),
                 QStringList({"INFO|" + info, "INFO|" + fixInfo}));
        // messageText holds the last message logged.
        QCOMPARE(f.log.messageText(), fixInfo);

        // The INFO count stays at two, showing the second dbInit added nothing.
        f.database.dbInit(); // a second start finds nothing to migrate
        QCOMPARE(f.guard.messages("INFO").size(), 2);
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    // A database of the release before the fix's quality (40 columns) gains its columns in
    // place: every row stays as it was, with the quality empty, and new rows keep theirs.
    void databaseBeforeFixQualityGainsItsColumnsAndKeepsItsRows()
    {
        DatabaseFixture f;
        f.createOlderDatabase();
        // Added by ALTER, flock_id lands after type. This gives the 40-column layout in which
        // flock_id is last, unlike a fresh table.
        f.exec("ALTER TABLE observations ADD COLUMN flock_id text");
        for (int i = 0; i < 50; ++i) {
            // For example, i = 3 stores record 13, latitude '57.3' and time 10:03:00. With the
            // NOFU row that makes 51 rows.
            f.exec(QString("INSERT INTO observations (record, latitude_wgs84, date, time, type) "
                           "VALUES (%1, '57.%1', '2026-12-16', '10:%2:00', 'GPS')")
                       .arg(i + 10)
                       .arg(i, 2, 10, QLatin1Char('0')));
        }
        // Naming every column makes the comparison independent of their physical order.
        const QString everyColumn =
            "SELECT " + observationColumns.join(", ") + " FROM observations ORDER BY rowid";
        const QStringList before = f.rows(everyColumn);
        QCOMPARE(before.size(), 51);
        f.database.dbInit();

        // The physical order after upgrade is the first 37 names (through comments), then
        // gps_time, type and flock_id as the older table had them, then the fix columns.
        const QStringList upgraded = observationColumns.mid(0, 37) +
                                     QStringList({"gps_time", "type", "flock_id"}) + fixColumns;
        QCOMPARE(f.columnsOfObservations(), upgraded);
        QCOMPARE(f.rows(everyColumn), before);
        QCOMPARE(f.rows("SELECT count(*) FROM observations WHERE fix_satellites IS NULL AND "
                        "fix_hdop IS NULL AND fix_quality IS NULL AND fix_age IS NULL"),
                 QStringList{"51"});
        ObservationRow point = observationAt("2026-12-16", "11:00:00", "GPS");
        point.set("fix_satellites", 9);
        point.set("fix_hdop", 0.9);
        point.set("fix_quality", 1);
        point.set("fix_age", 2);
        // The fix values bind by name on the upgraded layout too.
        QVERIFY(f.database.insertTrackPoint(point).ok());
        QCOMPARE(f.rows("SELECT fix_satellites, fix_hdop, fix_quality, fix_age FROM observations "
                        "WHERE time = '11:00:00'"),
                 QStringList{"9|0.9|1|2"});
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void recreationDropsFourTablesAndCreatesTwo()
    {
        DatabaseFixture f;
        f.createOlderDatabase();
        f.database.dbInit();
        // recreateDatabase runs after migration and drops all four tables. It then creates
        // observations and log in the fresh layout.
        f.database.recreateDatabase();

        QCOMPARE(f.tables(), QStringList({"log", "observations"}));
        QCOMPARE(f.rows("SELECT count(*) FROM observations"), QStringList({"0"}));
        QCOMPARE(f.rows("SELECT count(*) FROM log"), QStringList({"0"}));
        QCOMPARE(f.columnsOfObservations(), observationColumns + fixColumns);
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void clearDataEmptiesObservationsOnly()
    {
        DatabaseFixture f;
        f.database.dbInit();
        QVERIFY(f.database.insertObservation(observationAt("2026-12-16", "10:00:00", "USER")).ok());
        // This DEBUG entry in the log table must survive clearData.
        f.log.logger("DEBUG", "kept");
        QSignalSpy cleared(&f.database, &ObservationDatabase::dataCleared);

        QVERIFY(f.database.clearData().ok());
        // A successful clear emits dataCleared exactly once.
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(f.rows("SELECT count(*) FROM observations"), QStringList({"0"}));
        QCOMPARE(f.rows("SELECT message FROM log"), QStringList({"kept"}));
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void failedClearingKeepsTheRecordNumber()
    {
        // Without dbInit the observations table does not exist, so the delete fails.
        DatabaseFixture f; // no dbInit: the table is missing
        QSignalSpy cleared(&f.database, &ObservationDatabase::dataCleared);
        // The error is registered before the call so that guard.clean() accepts it.
        f.guard.expectError("error in clearData: ");
        QVERIFY(!f.database.clearData().ok());
        // dataCleared is not emitted when the delete fails.
        QCOMPARE(cleared.count(), 0);
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void storedValuesFollowTheColumnRules()
    {
        DatabaseFixture f;
        f.database.dbInit();
        ObservationRow row = observationAt("2026-12-16", "10:00:00", "USER");
        row.set("species", "NOFU");
        row.set("comments", "");                     // empty text is NULL
        row.set("count", "30");                      // numeric text becomes an integer
        row.set("distance", "far");                  // other text stays text
        row.set("user_numeric", "5");                // untyped columns keep what was bound
        row.set("latitude_wgs84", 64.0 + 1.0 / 3.0); // stored with 15 significant digits
        row.set("longitude_wgs84", -147.5);
        // set refuses an unknown column and leaves the row unchanged.
        QVERIFY(!row.set("no_such_column", "x"));
        QVERIFY(f.database.insertObservation(row).ok());

        QCOMPARE(f.rows("SELECT species, comments, typeof(comments), count, typeof(count), "
                        "distance, typeof(distance), user_numeric, typeof(user_numeric), "
                        "latitude_wgs84, longitude_wgs84, flock_id FROM observations"),
                 QStringList({"NOFU|NULL|null|30|integer|far|text|5|text|"
                              "64.3333333333333|-147.5|NULL"}));
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void sameSecondRowsReplaceObservationsAndRefuseTrackPoints()
    {
        DatabaseFixture f;
        f.database.dbInit();
        ObservationRow first = observationAt("2026-12-16", "10:00:00", "USER");
        first.set("species", "NOFU");
        ObservationRow second = observationAt("2026-12-16", "10:00:00", "USER");
        second.set("species", "BLKI");
        QVERIFY(f.database.insertObservation(first).ok());
        // Two USER rows at the same second: the second replaces the first, unlike
        // insertNewObservation, which moves on to the next free second.
        QVERIFY(f.database.insertObservation(second).ok());
        QCOMPARE(f.rows("SELECT species FROM observations WHERE type = 'USER'"),
                 QStringList({"BLKI"}));

        ObservationRow point = observationAt("2026-12-16", "10:00:00", "GPS");
        point.set("latitude_wgs84", 60.0);
        QVERIFY(f.database.insertTrackPoint(point).ok());
        point.set("latitude_wgs84", 61.0);
        // A GPS point at a second already taken is refused, and the stored point is kept.
        QVERIFY(!f.database.insertTrackPoint(point).ok());
        QCOMPARE(f.rows("SELECT latitude_wgs84 FROM observations WHERE type = 'GPS'"),
                 QStringList({"60.0"}));
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void unopenableDatabaseIsLoggedAndNothingStops()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("storage"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        // The path given to the connection is a file, so the store's folder cannot be created
        // under it.
        DatabaseConnection connection(dir.filePath("storage"));
        DiagnosticLog log(connection);
        ObservationDatabase database(connection, log);
        LogGuard guard(log);
        // Two open errors are expected during this test; the guard checks them off as they are
        // logged.
        guard.expectError("error opening database: ");
        guard.expectError("error opening database: ");

        QVERIFY(!database.dbInit().ok());
        // Every operation reports its own failure to its caller.
        const StoreResult stored =
            database.insertObservation(observationAt("2026-12-16", "10:00:00", "USER"));
        QVERIFY(!stored.ok());
        // The insert's own result carries a short reason of its own, separate from the logged open
        // error.
        QCOMPARE(stored.error(), QString("database is not open"));
        QVERIFY2(guard.clean(), guard.report());
    }

    // A failure stays a failure even when the driver gives no text.
    void failuresAlwaysCarryAText()
    {
        // A default result is a success with no text.
        QVERIFY(StoreResult().ok());
        QVERIFY(StoreResult().error().isEmpty());
        // A failure built from empty text still reports a non-empty error, so ok() and error()
        // agree.
        const StoreResult failed = StoreResult::failure(QString());
        QVERIFY(!failed.ok());
        QVERIFY(!failed.error().isEmpty());
        const StoreValue<int> value(StoreResult::failure("no table"));
        QVERIFY(!value.ok());
        // A value built from a failure holds the type's default, here 0.
        QCOMPARE(value.value(), 0);
        QCOMPARE(StoreValue<int>(7).value(), 7);
    }
};

QTEST_GUILESS_MAIN(TestObservationDatabase)
#include "tst_ObservationDatabase.moc"
