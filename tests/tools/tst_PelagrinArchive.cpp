#include "PostgresServer.h"
#include "store/ObservationSchema.h"

#include <memory>
#include <QDir>
#include <QFile>
#include <QProcess>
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
                               const QString& species)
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
            const QByteArray stamp = "2026-06-01T" + clock + "+0200";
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
                 QString("54.0002 2026-06-01 06:00:20 2026-06-01T04:00:20+0000"));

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
};

QTEST_GUILESS_MAIN(TestPelagrinArchive)
#include "tst_PelagrinArchive.moc"
