#include "PostgresServer.h"
#include "store/ObservationSchema.h"

#include <memory>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// pelagrin-data push and pull run as processes against a real PostgreSQL server with
// PostGIS, started for these tests in a temporary folder.
class TestPelagrinArchive : public QObject
{
    Q_OBJECT

    struct Run
    {
        int code = -1;
        QString out;
        QString err;
    };

    static Run run(const QStringList& arguments, const QString& password = QString())
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("PGPASSWORD");
        if (!password.isNull()) {
            environment.insert("PGPASSWORD", password);
        }
        tool.setProcessEnvironment(environment);
        tool.start(PELAGRIN_DATA_EXECUTABLE, arguments);
        tool.waitForFinished(300000);
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    static void exec(sqlite3* db, const QString& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            qWarning() << "sqlite:" << error << sql;
            sqlite3_free(error);
        }
    }

    // A station's database of one day of cruise C1 as the logger writes it: a track point
    // every 10 seconds and an observation every tenth one, in the same seconds on every
    // station, the record numbers running over both from 1.
    static QString makeStation(const QTemporaryDir& dir, const QString& name, int trackPoints,
                               const QString& species, const QByteArray& offset = "+0200")
    {
        const QString path = dir.filePath(name + ".sqlite");
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        exec(db, ObservationSchema::createObservationsTable());
        exec(db, ObservationSchema::createObservationIndex());
        exec(db, ObservationSchema::createLogTable());
        exec(db, "BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO observations (trip_id, vessel, record, species, count, "
                           "latitude_wgs84, longitude_wgs84, date, time, gps_time, type, "
                           "on_off_transect, tx_width, transect, comments) VALUES ('C1', "
                           "'Aurora', ?1, ?2, ?3, ?4, ?5, '2026-06-01', ?6, ?7, ?8, 'ON', '300', "
                           "'1', ?9)",
                           -1, &insert, nullptr);
        int record = 0;
        for (int point = 0; point < trackPoints; ++point) {
            const QTime time = QTime(6, 0).addSecs(point * 10);
            const QByteArray clock = time.toString("HH:mm:ss").toLatin1();
            const QByteArray stamp = "2026-06-01T" + clock + offset;
            const QByteArray latitude = QByteArray::number(54.0 + point * 1e-4, 'f', 6);
            const QByteArray longitude = QByteArray::number(7.0 + point * 1e-4, 'f', 6);
            const bool observed = point % 10 == 0;
            for (const char* type : {"GPS", "USER"}) {
                if (qstrcmp(type, "USER") == 0 && !observed) {
                    continue;
                }
                const bool user = qstrcmp(type, "USER") == 0;
                const QByteArray speciesText = species.toUtf8();
                sqlite3_bind_int(insert, 1, ++record);
                sqlite3_bind_text(insert, 2, user ? speciesText.constData() : nullptr, -1,
                                  SQLITE_TRANSIENT);
                if (user) {
                    sqlite3_bind_int(insert, 3, 2);
                } else {
                    sqlite3_bind_null(insert, 3);
                }
                sqlite3_bind_text(insert, 4, latitude.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 5, longitude.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 6, clock.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 7, stamp.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 8, type, -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 9, user ? "a \\ backslash,\ta tab\nand a line" : nullptr,
                                  -1, SQLITE_STATIC);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
        }
        sqlite3_finalize(insert);
        exec(db, "COMMIT");
        sqlite3_close(db);
        return path;
    }

    static void execOnFile(const QString& path, const QString& sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        exec(db, sql);
        sqlite3_close(db);
    }

    static QString single(const QString& path, const QString& sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
        QString value;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            value =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }

    Run push(const QString& database, const QString& station)
    {
        return run({"push", "--db", database, "--to", m_server->conninfo(), "--station", station});
    }

    // Rows per station and table: "A|observations|30" lines.
    QString countsPerStation()
    {
        return m_server->psql(
            "SELECT station, 'observations', count(*) FROM observations GROUP BY 1 UNION ALL "
            "SELECT station, 'track', count(*) FROM track GROUP BY 1 ORDER BY 1, 2");
    }

    Run pull(const QString& out)
    {
        return run({"pull", "--from", m_server->conninfo(), "--cruise", "C1", "--out", out});
    }

    // What Python's sqlite3 module reads from a logger file: "record type UTC" a row, in
    // record order, the UTC moment made as every export makes it, from the local date and
    // time less gps_time's zone offset.
    static QString utcMomentsOf(const QString& file)
    {
        QProcess python;
        python.start("python3", {"-c", R"(
import sqlite3, sys
from datetime import datetime, timedelta
rows = sqlite3.connect(sys.argv[1]).execute(
    "SELECT record, type, date, time, gps_time FROM observations ORDER BY record, type")
for record, kind, date, time, stamp in rows:
    sign = -1 if stamp[-5] == '-' else 1
    offset = timedelta(hours=int(stamp[-4:-2]), minutes=int(stamp[-2:])) * sign
    local = datetime.strptime(date + ' ' + time, '%Y-%m-%d %H:%M:%S')
    print(record, kind, (local - offset).strftime('%Y-%m-%dT%H:%M:%SZ'))
)",
                                 file});
        python.waitForFinished(60000);
        return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    }

    // The first and last UTC moment of the track lines of a logger file's GIS export, as
    // GDAL's ogrinfo reads them.
    static QString trackSpanOf(const QString& file, const QString& gpkg)
    {
        const Run written = run({"gis", "--db", file, "--out", gpkg});
        if (written.code != 0) {
            return written.err;
        }
        QProcess ogrinfo;
        ogrinfo.start("ogrinfo",
                      {"-ro", "-q", "-dialect", "SQLite", "-sql",
                       "SELECT min(start_utc) AS first, max(end_utc) AS last FROM track", gpkg});
        ogrinfo.waitForFinished(60000);
        return QString::fromUtf8(ogrinfo.readAllStandardOutput()).simplified();
    }

    // The tables of an archive as the first version of pelagrin-data made them, at
    // schema version 1: whole numbers as integer, the key over the record number too, and
    // no gps_time as the station wrote it.
    QString makeFirstVersionArchive()
    {
        QStringList columns{"station text NOT NULL"};
        for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
            using Type = ObservationSchema::ValueType;
            const QMap<Type, QString> types{{Type::Integer, "integer"},
                                            {Type::Latitude, "double precision"},
                                            {Type::Longitude, "double precision"},
                                            {Type::Date, "date"},
                                            {Type::Time, "time"},
                                            {Type::Timestamp, "timestamptz"}};
            columns << QString("\"%1\" %2")
                           .arg(column.name,
                                types.value(ObservationSchema::valueType(column), "text"));
        }
        columns << "cruise text GENERATED ALWAYS AS (trip_id) STORED"
                << "geom geometry(Point, 4326) GENERATED ALWAYS AS (CASE WHEN latitude_wgs84 IS "
                   "NOT NULL AND longitude_wgs84 IS NOT NULL THEN "
                   "ST_SetSRID(ST_MakePoint(longitude_wgs84, latitude_wgs84), 4326) END) STORED";
        QString sql = "CREATE TABLE schema_version "
                      "(version integer NOT NULL); INSERT INTO schema_version VALUES (1); "
                      "CREATE TABLE pushes (station text NOT NULL, pushed_at timestamptz NOT "
                      "NULL DEFAULT now(), rows_sent bigint NOT NULL, rows_new bigint NOT NULL, "
                      "rows_changed bigint NOT NULL, program_version text NOT NULL);";
        for (const QString table : {"observations", "track"}) {
            sql += QString(" CREATE TABLE %1 (%2, CONSTRAINT %1_key UNIQUE NULLS NOT DISTINCT "
                           "(station, date, time, record, type)); CREATE INDEX ON %1 USING GIST "
                           "(geom); CREATE INDEX ON %1 (cruise);")
                       .arg(table, columns.join(", "));
        }
        return m_server->psql(sql);
    }

    std::unique_ptr<PostgresServer> m_server;

private slots:
    void init()
    {
        const QString missing = PostgresServer::missing();
        if (!missing.isEmpty()) {
            QSKIP(qPrintable("no PostgreSQL server to test with: " + missing + " is missing"));
        }
        m_server = std::make_unique<PostgresServer>();
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
    }

    void cleanup() { m_server.reset(); }

    // Two stations of the same day, with the same record numbers and seconds, add up in
    // the archive; pushing both again adds and changes nothing.
    void twoStationsAddUpAndPushingAgainChangesNothing()
    {
        QTemporaryDir dir;
        const QString port = makeStation(dir, "port", 300, "NOFU");
        const QString starboard = makeStation(dir, "starboard", 200, "GBBG");

        const Run first = push(port, "aurora-port");
        QCOMPARE(first.code, 0);
        QVERIFY2(first.out.endsWith("pushed as station aurora-port: 330 rows sent, 330 new, "
                                    "0 changed\n"),
                 qPrintable(first.out + first.err));
        QVERIFY(first.out.startsWith("copied 0 of 330 rows\n"));
        QCOMPARE(push(starboard, "aurora-starboard").code, 0);
        const QString expected = "aurora-port|observations|30\naurora-port|track|300\n"
                                 "aurora-starboard|observations|20\naurora-starboard|track|200";
        QCOMPARE(countsPerStation(), expected);

        for (const auto& [file, station] :
             {std::pair{port, "aurora-port"}, std::pair{starboard, "aurora-starboard"}}) {
            const Run again = push(file, station);
            QCOMPARE(again.code, 0);
            QVERIFY2(again.out.contains(" new, ") && again.out.endsWith(" 0 new, 0 changed\n"),
                     qPrintable(again.out));
        }
        QCOMPARE(countsPerStation(), expected);
        QCOMPARE(m_server->psql("SELECT string_agg(rows_new::text, ',' ORDER BY pushed_at) FROM "
                                "pushes"),
                 QString("330,220,0,0"));
        // The values arrive typed, the position as a point, the comment as it was written.
        QCOMPARE(m_server->psql("SELECT count, ST_AsText(geom), comments, cruise, "
                                "gps_time AT TIME ZONE 'UTC' FROM observations WHERE "
                                "station = 'aurora-port' AND record = 2"),
                 QString("2|POINT(7 54)|a \\ backslash,\ta tab\nand a line|C1|2026-06-01 "
                         "04:00:00"));
    }

    // An edit made after a push, and a row marked "DEL", reach the archive with the next
    // push: the row is changed, and marked there too, not added a second time.
    void editAndDeletionAfterAPushArrive()
    {
        QTemporaryDir dir;
        const QString port = makeStation(dir, "port", 100, "NOFU");
        QCOMPARE(push(port, "aurora-port").code, 0);

        execOnFile(port, "UPDATE observations SET species = 'RAZO', count = 7 WHERE record = 2");
        execOnFile(port, "UPDATE observations SET type = 'DEL' WHERE record = 24");
        execOnFile(port, "UPDATE observations SET type = 'DEL' WHERE record = 25");
        const Run after = push(port, "aurora-port");
        QCOMPARE(after.code, 0);
        QVERIFY2(after.out.endsWith(": 110 rows sent, 0 new, 3 changed\n"), qPrintable(after.out));
        QCOMPARE(
            m_server->psql("SELECT species || ' ' || count FROM observations WHERE record = 2"),
            QString("RAZO 7"));
        QCOMPARE(m_server->psql("SELECT string_agg(record || ' ' || type, ',' ORDER BY record) "
                                "FROM observations WHERE record IN (23, 24, 25)"),
                 QString("24 DEL"));
        QCOMPARE(m_server->psql("SELECT string_agg(record || ' ' || type, ',' ORDER BY record) "
                                "FROM track WHERE record IN (23, 24, 25)"),
                 QString("23 GPS,25 DEL"));
        QCOMPARE(countsPerStation(), QString("aurora-port|observations|10\naurora-port|track|100"));
        QVERIFY(push(port, "aurora-port").out.endsWith(" 0 new, 0 changed\n"));
    }

    // A row without a time (a key part the archive takes as equal when missing) is kept
    // once and updated like any other, beside new rows of the same push.
    void aRowWithAMissingKeyPartIsKeptOnce()
    {
        QTemporaryDir dir;
        const QString port = makeStation(dir, "port", 100, "NOFU");
        execOnFile(port, "UPDATE observations SET time = '' WHERE record = 2");
        QVERIFY(push(port, "aurora-port").out.endsWith(": 110 rows sent, 110 new, 0 changed\n"));
        QVERIFY(push(port, "aurora-port").out.endsWith(": 110 rows sent, 0 new, 0 changed\n"));

        execOnFile(port, "UPDATE observations SET count = 9 WHERE record = 2");
        execOnFile(port, "INSERT INTO observations (trip_id, record, species, count, date, time, "
                         "type) VALUES ('C1', 111, 'GANN', 1, '2026-06-01', '07:00:00', 'USER')");
        const Run after = push(port, "aurora-port");
        QVERIFY2(after.out.endsWith(": 111 rows sent, 1 new, 1 changed\n"), qPrintable(after.out));
        QCOMPARE(m_server->psql("SELECT string_agg(coalesce(time::text, 'none') || ' ' || count, "
                                "',') FROM observations WHERE record = 2"),
                 QString("none 9"));
        QCOMPARE(countsPerStation(), QString("aurora-port|observations|11\naurora-port|track|100"));
    }

    // Two pushes of the same station's file at once, the archive's first, take turns: both
    // make the tables in turn and succeed, the first adding every row and the second
    // finding them there.
    void twoPushesOfOneStationAtOnceTakeTurns()
    {
        QTemporaryDir dir;
        const QString port = makeStation(dir, "port", 4000, "NOFU");
        QProcess pushes[2];
        for (QProcess& tool : pushes) {
            tool.start(
                PELAGRIN_DATA_EXECUTABLE,
                {"push", "--db", port, "--to", m_server->conninfo(), "--station", "aurora-port"});
        }
        QStringList summaries;
        for (QProcess& tool : pushes) {
            QVERIFY(tool.waitForFinished(120000));
            QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
            summaries
                << QString::fromUtf8(tool.readAllStandardOutput()).trimmed().split('\n').last();
        }
        summaries.sort();
        QCOMPARE(
            summaries,
            (QStringList{"pushed as station aurora-port: 4400 rows sent, 0 new, 0 changed",
                         "pushed as station aurora-port: 4400 rows sent, 4400 new, 0 changed"}));
        QCOMPARE(countsPerStation(),
                 QString("aurora-port|observations|400\naurora-port|track|4000"));
    }

    // A push killed while it copies a big file leaves the archive as it was; the next
    // push brings everything.
    void aKilledPushChangesNothingAndTheNextCompletes()
    {
        QTemporaryDir dir;
        const QString small = makeStation(dir, "small", 50, "NOFU");
        QCOMPARE(push(small, "aurora-port").code, 0);
        const QString before = countsPerStation();
        const QString big = makeStation(dir, "big", 8000, "NOFU");
        // The same station's bigger file: its first 55 rows are the small file's rows.
        execOnFile(big, "UPDATE observations SET date = '2026-06-02' WHERE record > 55");

        QProcess tool;
        tool.start(PELAGRIN_DATA_EXECUTABLE,
                   {"push", "--db", big, "--to", m_server->conninfo(), "--station", "aurora-port"});
        QByteArray out;
        while (!out.contains("copied 5000 of")) {
            QVERIFY(tool.waitForReadyRead(60000));
            out += tool.readAllStandardOutput();
        }
        tool.kill();
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(!out.contains("pushed as"), out.constData());
        QCOMPARE(countsPerStation(), before);

        const Run next = push(big, "aurora-port");
        QCOMPARE(next.code, 0);
        QVERIFY2(next.out.endsWith(": 8800 rows sent, 8745 new, 0 changed\n"),
                 qPrintable(next.out));
        QCOMPARE(countsPerStation(),
                 QString("aurora-port|observations|800\naurora-port|track|8000"));
    }

    void failuresSayWhyInOneLine_data()
    {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");

        // The data come before the server starts: ANALYST and PORT stand for its
        // connection string for analyst and a port where nothing listens.
        const QString analyst = "ANALYST";
        QTest::newRow("right password") << analyst << PostgresServer::analystPassword() << 0 << "";
        QTest::newRow("wrong password")
            << analyst << "wrong-password" << 1 << "password authentication failed";
        QTest::newRow("password in the connection string")
            << analyst + " password=" + PostgresServer::analystPassword()
            << PostgresServer::analystPassword() << 1 << "holds a password";
        QTest::newRow("password in a URI") << QString("postgresql://analyst:%1@127.0.0.1/archive")
                                                  .arg(PostgresServer::analystPassword())
                                           << QString() << 1 << "holds a password";
        QTest::newRow("unreachable host")
            << QString("host=127.0.0.1 port=PORT dbname=archive user=analyst connect_timeout=10")
            << PostgresServer::analystPassword() << 1 << "Connection refused";
    }

    void failuresSayWhyInOneLine()
    {
        QFETCH(QString, conninfo);
        QFETCH(QString, password);
        QFETCH(int, code);
        QFETCH(QString, said);
        conninfo.replace("ANALYST", m_server->analystConninfo())
            .replace("PORT", QString::number(PostgresServer::freePort()));
        QTemporaryDir dir;
        const QString port = makeStation(dir, "port", 10, "NOFU");
        const Run result =
            run({"push", "--db", port, "--to", conninfo, "--station", "s"}, password);
        QCOMPARE(result.code, code);
        if (code != 0) {
            QCOMPARE(result.err.count('\n'), 1);
            QVERIFY2(result.err.startsWith("pelagrin-data: ") && result.err.contains(said),
                     qPrintable(result.err));
            QVERIFY(!result.err.contains(PostgresServer::analystPassword()));
        }
    }

    // The pulled cruise holds every row of both stations, with its station, and the
    // exports of the logger read it.
    void pulledCruiseHoldsEveryStation()
    {
        QTemporaryDir dir;
        QCOMPARE(push(makeStation(dir, "port", 300, "NOFU"), "aurora-port").code, 0);
        QCOMPARE(push(makeStation(dir, "starboard", 200, "GBBG"), "aurora-starboard").code, 0);

        const QString pulled = dir.filePath("cruise.sqlite");
        const Run result =
            run({"pull", "--from", m_server->conninfo(), "--cruise", "C1", "--out", pulled});
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, "wrote 550 rows of cruise C1 to " + pulled + "\n");
        QCOMPARE(single(pulled, "SELECT group_concat(n, ',') FROM (SELECT station || ' ' || "
                                "type || ' ' || count(*) AS n FROM observations GROUP BY "
                                "station, type ORDER BY station, type)"),
                 QString("aurora-port GPS 300,aurora-port USER 30,aurora-starboard GPS 200,"
                         "aurora-starboard USER 20"));
        QCOMPARE(single(pulled, "SELECT latitude_wgs84 || ' ' || date || ' ' || time || ' ' || "
                                "gps_time FROM observations WHERE station = 'aurora-port' AND "
                                "record = 4"),
                 QString("54.0002 2026-06-01 06:00:20 2026-06-01T06:00:20+0200"));

        const Run exported = run({"export", "--db", pulled, "--out", dir.path()});
        QCOMPARE(exported.code, 0);
        QFile observations(exported.out.split('\n').value(1));
        QVERIFY(observations.open(QIODevice::ReadOnly));
        QCOMPARE(observations.readAll().count("\nAurora,"), 550);

        QFile campaign(dir.filePath("campaign.json"));
        QVERIFY(campaign.open(QIODevice::WriteOnly));
        campaign.write(R"({"dataRightsHolder": "1234", "country": "DE", "campaignId": "c1",
            "samplingMethod": "1", "targetTaxa": "1"})");
        campaign.close();
        const Run esas = run({"esas", "--db", pulled, "--campaign", campaign.fileName(), "--out",
                              dir.filePath("cruise-esas.txt")});
        QVERIFY2(esas.code == 0, qPrintable(esas.out + esas.err));
        QVERIFY2(esas.out.contains("birds (records) by species: GBBG 40 (20) NOFU 60 (30)"),
                 qPrintable(esas.out));

        const Run again =
            run({"pull", "--from", m_server->conninfo(), "--cruise", "C1", "--out", pulled});
        QCOMPARE(again.code, 1);
        QVERIFY(again.err.contains("exists already"));
    }

    // A day logged at -0800 comes back from the archive with the moments it had: gps_time as
    // the station wrote it, so that the UTC moment of every row (local time less the offset,
    // as every export makes it) and the GIS track's start and end are those of the station's
    // own file.
    void aPulledDayKeepsItsMomentsInUtc()
    {
        if (QStandardPaths::findExecutable("python3").isEmpty() ||
            QStandardPaths::findExecutable("ogrinfo").isEmpty()) {
            QSKIP("python3 and GDAL's ogrinfo are needed to read the files");
        }
        QTemporaryDir dir;
        const QString station = makeStation(dir, "port", 100, "NOFU", "-0800");
        QCOMPARE(push(station, "aurora-port").code, 0);
        const QString pulled = dir.filePath("cruise.sqlite");
        QCOMPARE(pull(pulled).code, 0);

        QCOMPARE(single(pulled, "SELECT gps_time FROM observations WHERE record = 2"),
                 QString("2026-06-01T06:00:00-0800"));
        const QString moments = utcMomentsOf(station);
        QCOMPARE(moments.count('\n'), 110);
        QVERIFY2(moments.startsWith("1 GPS 2026-06-01T14:00:00Z\n2 USER 2026-06-01T14:00:00Z\n"),
                 qPrintable(moments));
        QCOMPARE(utcMomentsOf(pulled), moments);

        const QString span = trackSpanOf(station, dir.filePath("station.gpkg"));
        QVERIFY2(span.contains("first (String) = 2026-06-01T14:00:00.000Z"), qPrintable(span));
        QCOMPARE(trackSpanOf(pulled, dir.filePath("pulled.gpkg")), span);
    }

    // A row marked "DEL" at the station marks the one row it was in the archive: the row of
    // the same station, date, time and record number, a missing record number matching a
    // missing one, and no other row of that record number or second.
    void aDeletionMarksTheRowItWasAndNoOther_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("marked");

        // Records: a track point every 10 s from 06:00:00 and an observation beside every
        // tenth, the observations numbered 2, 13, 24, ...
        QTest::newRow("observation without a record number")
            << "UPDATE observations SET record = NULL"
            << "time = '06:01:40' AND type = 'USER'"
            << "observations 06:01:40 DEL none";
        QTest::newRow("track point without a record number")
            << "UPDATE observations SET record = NULL"
            << "time = '06:01:40' AND type = 'GPS'"
            << "track 06:01:40 DEL none";
        QTest::newRow("one record number twice on one date (a counter started again)")
            << "UPDATE observations SET record = 2 WHERE record = 24"
            << "time = '06:03:20' AND type = 'USER'"
            << "observations 06:03:20 DEL 2";
        QTest::newRow("a record number on every row") << ""
                                                      << "record = 13"
                                                      << "observations 06:01:40 DEL 13";
    }

    void aDeletionMarksTheRowItWasAndNoOther()
    {
        QFETCH(QString, before);
        QFETCH(QString, deleted);
        QFETCH(QString, marked);
        QTemporaryDir dir;
        const QString port = makeStation(dir, "port", 100, "NOFU");
        if (!before.isEmpty()) {
            execOnFile(port, before);
        }
        QCOMPARE(push(port, "aurora-port").code, 0);
        execOnFile(port, "UPDATE observations SET type = 'DEL' WHERE " + deleted);
        const Run after = push(port, "aurora-port");
        QVERIFY2(after.out.endsWith(": 110 rows sent, 0 new, 1 changed\n"),
                 qPrintable(after.out + after.err));

        QCOMPARE(m_server->psql("SELECT string_agg(t || ' ' || time || ' ' || type || ' ' || "
                                "coalesce(record::text, 'none'), ',') FROM (SELECT "
                                "'observations' AS t, * FROM observations UNION ALL SELECT "
                                "'track', * FROM track) AS a WHERE type = 'DEL'"),
                 marked);
        QCOMPARE(m_server->psql("SELECT count(*) FILTER (WHERE type = 'USER') || ' ' || count(*) "
                                "FILTER (WHERE type = 'GPS') FROM (SELECT type FROM observations "
                                "UNION ALL SELECT type FROM track) AS a"),
                 marked.startsWith("track") ? QString("10 99") : QString("9 100"));
        QVERIFY(push(port, "aurora-port").out.endsWith(" 0 new, 0 changed\n"));
    }

    // Rows renumbered at the station (a CSV with new record numbers imported again) are the
    // rows they were: the push changes them in place, and the cruise pulls whole.
    void aRenumberedRowIsTheRowItWas()
    {
        QTemporaryDir dir;
        const QString port = makeStation(dir, "port", 100, "NOFU");
        QCOMPARE(push(port, "aurora-port").code, 0);
        execOnFile(port, "UPDATE observations SET record = record + 1000 WHERE type = 'USER'");
        const Run renumbered = push(port, "aurora-port");
        QVERIFY2(renumbered.out.endsWith(": 110 rows sent, 0 new, 10 changed\n"),
                 qPrintable(renumbered.out + renumbered.err));
        QCOMPARE(m_server->psql("SELECT count(*) || ' ' || min(record) FROM observations"),
                 QString("10 1002"));

        const QString pulled = dir.filePath("cruise.sqlite");
        const Run result = pull(pulled);
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, "wrote 110 rows of cruise C1 to " + pulled + "\n");
        QCOMPARE(single(pulled, "SELECT count(*) || ' ' || min(record) FROM observations WHERE "
                                "type = 'USER'"),
                 QString("10 1002"));
    }

    // Two rows the archive holds under one (station, date, time, type), one in each table,
    // fail no pull: the second is left out and named with the first, the rest are pulled.
    void rowsTheFileCannotHoldTwiceAreNamedAndTheRestPulled()
    {
        QTemporaryDir dir;
        QCOMPARE(push(makeStation(dir, "port", 100, "NOFU"), "aurora-port").code, 0);
        m_server->psql("UPDATE observations SET type = 'DEL' WHERE record = 13; INSERT INTO "
                       "track (station, trip_id, date, time, record, type) VALUES "
                       "('aurora-port', 'C1', '2026-06-01', '06:01:40', 5000, 'DEL')");
        const QString pulled = dir.filePath("cruise.sqlite");
        const Run result = pull(pulled);
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out,
                 "station aurora-port, 2026-06-01 06:01:40 DEL: record 5000 of track is left "
                 "out, the file holds record 13 with the same station, date, time and type\n"
                 "wrote 110 rows of cruise C1 to " +
                     pulled + ", 1 left out (named above)\n");
        QCOMPARE(single(pulled, "SELECT count(*) FROM observations"), QString("110"));
    }

    // Track points logged before the trip id was set go with their station's cruise by time,
    // and only with it: not another station's of another cruise, not a point of another
    // day. A cruise the archive does not hold fails the pull naming those it holds, and
    // leaves no file.
    void aCruiseIsPulledWithTheTrackBeforeItsTripId()
    {
        QTemporaryDir dir;
        const QString port = makeStation(dir, "port", 100, "NOFU");
        execOnFile(port, "UPDATE observations SET trip_id = NULL WHERE type = 'GPS' AND time < "
                         "'06:01:00'; INSERT INTO observations (record, date, time, gps_time, "
                         "type, latitude_wgs84, longitude_wgs84) VALUES (900, '2026-05-30', "
                         "'12:00:00', '2026-05-30T12:00:00+0200', 'GPS', '54', '7')");
        const QString starboard = makeStation(dir, "starboard", 50, "GBBG");
        execOnFile(starboard, "UPDATE observations SET trip_id = 'C2'; UPDATE observations SET "
                              "trip_id = NULL WHERE type = 'GPS' AND time < '06:00:30'");
        QCOMPARE(push(port, "aurora-port").code, 0);
        QCOMPARE(push(starboard, "aurora-starboard").code, 0);

        const QString pulled = dir.filePath("cruise.sqlite");
        const Run result = pull(pulled);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.out, "wrote 110 rows of cruise C1 to " + pulled + "\n");
        QCOMPARE(single(pulled, "SELECT count(*) || ' ' || min(time) || ' ' || max(time) FROM "
                                "observations WHERE trip_id IS NULL"),
                 QString("6 06:00:00 06:00:50"));
        QCOMPARE(single(pulled, "SELECT count(*) FROM observations WHERE station <> "
                                "'aurora-port' OR date <> '2026-06-01'"),
                 QString("0"));

        const QString none = dir.filePath("none.sqlite");
        const Run unknown =
            run({"pull", "--from", m_server->conninfo(), "--cruise", "C9", "--out", none});
        QCOMPARE(unknown.code, 1);
        QCOMPARE(unknown.err, QString("pelagrin-data: pull failed: the archive holds no cruise "
                                      "\"C9\"; it holds C1, C2\n"));
        QCOMPARE(unknown.out, QString());
        QCOMPARE(QDir(dir.path()).entryList({"none*"}, QDir::Files), QStringList());
    }

    // Whole numbers reach the archive as large as the store keeps them; a value the archive
    // cannot take fails the push with the station's row named (record, date, time, field),
    // not a line of the transfer.
    void countsTheStoreKeepsReachTheArchive()
    {
        QTemporaryDir dir;
        const QString port = makeStation(dir, "port", 100, "NOFU");
        execOnFile(port, "UPDATE observations SET count = 3000000000 WHERE record = 13");
        QCOMPARE(push(port, "aurora-port").code, 0);
        QCOMPARE(m_server->psql("SELECT count FROM observations WHERE record = 13"),
                 QString("3000000000"));

        execOnFile(port, "UPDATE observations SET count = 'some' WHERE record = 24");
        const Run refused = push(port, "aurora-port");
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.startsWith("pelagrin-data: push failed: record 24 of 2026-06-01 "
                                        "06:03:20, field count: "),
                 qPrintable(refused.err));
        QVERIFY2(!refused.err.contains("COPY") && !refused.err.contains("line"),
                 qPrintable(refused.err));
    }

    // Two rows without a time on one date (an older database's) would be one row of the
    // archive: the push is refused with both named, and changes nothing.
    void twoRowsTheArchiveWouldMakeOneAreRefusedByName()
    {
        QTemporaryDir dir;
        const QString port = makeStation(dir, "port", 100, "NOFU");
        execOnFile(port, "UPDATE observations SET time = NULL WHERE record IN (13, 24)");
        const Run refused = push(port, "aurora-port");
        QCOMPARE(refused.code, 1);
        QCOMPARE(refused.err, QString("pelagrin-data: push failed: record 13 and record 24 have "
                                      "the same date (2026-06-01), time (none) and type (USER); "
                                      "the archive keeps one row of each\n"));
        QCOMPARE(m_server->psql("SELECT count(*) FROM observations"), QString("0"));
    }

    // The fix's quality of every row reaches the archive, typed, and comes back in a pulled
    // file; a station file from before the quality pushes its rows without it. An archive
    // from before the quality (its third version) is pulled without it, and the next push
    // adds its columns in place, every row kept.
    void fixQualityTravelsThroughTheArchive()
    {
        QTemporaryDir dir;
        const QString port = makeStation(dir, "port", 30, "NOFU");
        execOnFile(port, "UPDATE observations SET fix_satellites = 9, fix_hdop = 0.9, "
                         "fix_quality = 1, fix_age = record % 5");
        const QString starboard = makeStation(dir, "starboard", 20, "GBBG");
        for (const QString& column : ObservationSchema::fixColumnNames()) {
            execOnFile(starboard, "ALTER TABLE observations DROP COLUMN " + column);
        }
        const Run first = push(port, "aurora-port");
        QVERIFY2(first.out.endsWith(": 33 rows sent, 33 new, 0 changed\n"),
                 qPrintable(first.out + first.err));
        QCOMPARE(push(starboard, "aurora-starboard").code, 0);
        const QString both = "(SELECT * FROM observations UNION ALL SELECT * FROM track) AS a";
        QCOMPARE(m_server->psql("SELECT station || ' ' || count(*) || ' ' || count(fix_age) || ' ' "
                                "|| coalesce(sum(fix_age), 0) || ' ' || coalesce(min(fix_hdop), "
                                "0) || ' ' || coalesce(max(fix_satellites), 0) || ' ' || "
                                "coalesce(max(fix_quality), 0) FROM " +
                                both + " GROUP BY station ORDER BY station"),
                 QString("aurora-port 33 33 66 0.9 9 1\naurora-starboard 22 0 0 0 0 0"));
        QCOMPARE(m_server->psql("SELECT string_agg(DISTINCT data_type, ',') FROM "
                                "information_schema.columns WHERE column_name = 'fix_hdop'"),
                 QString("double precision"));
        // Pushed again, nothing changes; a changed quality changes its row.
        QVERIFY(push(port, "aurora-port").out.endsWith(": 33 rows sent, 0 new, 0 changed\n"));
        execOnFile(port, "UPDATE observations SET fix_hdop = 2.5 WHERE record = 7");
        QVERIFY(push(port, "aurora-port").out.endsWith(": 33 rows sent, 0 new, 1 changed\n"));

        const QString pulled = dir.filePath("cruise.sqlite");
        QCOMPARE(pull(pulled).code, 0);
        QCOMPARE(single(pulled, "SELECT count(*) || ' ' || sum(fix_age) || ' ' || max(fix_hdop) "
                                "|| ' ' || typeof(fix_age) || ' ' || typeof(fix_hdop) FROM "
                                "observations WHERE station = 'aurora-port'"),
                 QString("33 66 2.5 integer real"));
        QCOMPARE(single(pulled, "SELECT count(*) FROM observations WHERE station = "
                                "'aurora-starboard' AND fix_age IS NULL"),
                 QString("22"));

        // The archive as it was before the quality: pulled without it, then brought on.
        QString older = "UPDATE schema_version SET version = 2;";
        for (const QString table : {"observations", "track"}) {
            for (const QString& column : ObservationSchema::fixColumnNames()) {
                older += QString(" ALTER TABLE %1 DROP COLUMN %2;").arg(table, column);
            }
        }
        m_server->psql(older);
        const QString pulledOlder = dir.filePath("older.sqlite");
        QCOMPARE(pull(pulledOlder).code, 0);
        QCOMPARE(single(pulledOlder, "SELECT count(*) || ' ' || count(fix_age) FROM observations"),
                 QString("55 0"));
        const Run upgraded = push(port, "aurora-port");
        QVERIFY2(upgraded.out.endsWith(": 33 rows sent, 0 new, 33 changed\n"),
                 qPrintable(upgraded.out + upgraded.err));
        QCOMPARE(m_server->psql("SELECT max(version) FROM schema_version"), QString("3"));
        QCOMPARE(m_server->psql("SELECT count(*) || ' ' || count(fix_age) FROM " + both),
                 QString("55 33"));
    }

    // An archive made by the first version takes a push: its tables are migrated in place
    // (whole numbers widened, gps_time as written kept, the key without the record number),
    // the rows it held twice under the new key set aside, not lost.
    void anArchiveOfTheFirstVersionIsMigratedByAPush()
    {
        makeFirstVersionArchive();
        QCOMPARE(m_server->psql("SELECT max(version) FROM schema_version"), QString("1"));
        // A row pushed before its station renumbered it, and the row renumbered.
        m_server->psql("INSERT INTO observations (station, trip_id, record, species, count, date, "
                       "time, gps_time, type) VALUES ('aurora-port', 'C1', 2, 'NOFU', 2, "
                       "'2026-06-01', '06:00:00', '2026-06-01T06:00:00+0200', 'USER'), "
                       "('aurora-port', 'C1', 1002, 'NOFU', 2, '2026-06-01', '06:00:00', "
                       "'2026-06-01T06:00:00+0200', 'USER')");

        QTemporaryDir dir;
        const QString port = makeStation(dir, "port", 100, "NOFU");
        execOnFile(port, "UPDATE observations SET count = 3000000000 WHERE record = 13");
        const Run pushed = push(port, "aurora-port");
        QVERIFY2(pushed.out.endsWith(": 110 rows sent, 109 new, 1 changed\n"),
                 qPrintable(pushed.out + pushed.err));
        QCOMPARE(m_server->psql("SELECT max(version) FROM schema_version"), QString("3"));
        QCOMPARE(m_server->psql("SELECT string_agg(table_name || ' ' || data_type, ',' ORDER BY "
                                "table_name) FROM information_schema.columns WHERE column_name = "
                                "'count' AND table_name IN ('observations', 'track')"),
                 QString("observations bigint,track bigint"));
        QCOMPARE(m_server->psql("SELECT string_agg(record::text, ',') FROM observations_set_aside"),
                 QString("2"));
        QCOMPARE(countsPerStation(), QString("aurora-port|observations|10\naurora-port|track|100"));

        const QString pulled = dir.filePath("cruise.sqlite");
        QCOMPARE(pull(pulled).code, 0);
        QCOMPARE(single(pulled, "SELECT record || ' ' || gps_time FROM observations WHERE "
                                "type = 'USER' AND time = '06:00:00'"),
                 QString("2 2026-06-01T06:00:00+0200"));
    }
};

QTEST_GUILESS_MAIN(TestPelagrinArchive)
#include "tst_PelagrinArchive.moc"
