/*
 * Runs the pelagrin-data executable's dwca command as a separate process against a database stored
 * once for all cases and a filled-in description file. It checks exit codes, standard error, the
 * archive written and the database file's SHA-256 before and after. The refusal cases come from a
 * data table whose placeholders are turned into real paths. The one successful run also lists the
 * archive's entries with Python.
 */
#include "LogGuard.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// pelagrin-data dwca run as a script runs it: what it refuses, each with one line on
// standard error and nothing written, and that it only ever reads the database.
class TestDwcaCommand : public QObject
{
    Q_OBJECT

    struct Run
    {
        int code = -1;
        QString out;
        QString err;
    };

    // Waits up to 60 s for the tool; the two streams are read separately, so standard error's
    // lines can be counted on their own.
    static Run run(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(PELAGRIN_DATA_EXECUTABLE, arguments);
        tool.waitForFinished(60000);
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    // Hashes the whole file with SHA-256; a file that cannot be opened gives an empty array.
    static QByteArray hashOf(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_database;
    QString m_eml;

    // A few minutes on transect with a sighting of a known and of an unknown species.
    void storeDay()
    {
        // The guard makes the test fail on any unexpected ERROR entry while the day is stored.
        DatabaseConnection connection(m_dir.filePath("storage"));
        DiagnosticLog log(connection);
        LogGuard guard(log);
        ObservationDatabase database(connection, log);
        QVERIFY(database.dbInit().ok());
        // Each row's time is 10:00 plus minute minutes, and its latitude grows by 0.001 per
        // minute: minute 3 gives 10:03:00 and latitude 52.003.
        const auto row = [](int minute, const QString& type) {
            ObservationRow r;
            const QTime time = QTime(10, 0).addSecs(60 * minute);
            r.set("date", "2026-07-09");
            r.set("time", time.toString("HH:mm:ss"));
            r.set("gps_time", "2026-07-09T" + time.toString("HH:mm:ss") + "-0800");
            r.set("type", type);
            r.set("trip_id", "HX26");
            r.set("on_off_transect", "ON");
            r.set("transect", "T1");
            r.set("tx_width", "300");
            r.set("latitude_wgs84", 52.0 + 0.001 * minute);
            r.set("longitude_wgs84", -170.0);
            return r;
        };
        // Ten GPS rows, at minutes 0 to 9, make the transect track.
        for (int minute = 0; minute < 10; ++minute) {
            QVERIFY(database.insertObservation(row(minute, "GPS")).ok());
        }
        int record = 1;
        // Two USER sightings: record 1 at minute 3 and record 2 at minute 4. The second code is
        // the one the tool reports as having no scientific name in the cases below.
        for (const auto& [species, count] : {std::pair{"NOFU", 3}, {"QQQQ", 4}}) {
            ObservationRow sighting = row(2 + record, "USER");
            sighting.set("record", record++);
            sighting.set("species", species);
            sighting.set("count", count);
            sighting.set("bin", "2");
            QVERIFY(database.insertObservation(sighting).ok());
        }
        // The connection is closed before any tool runs, so the tool has the file to itself and
        // its hash stays fixed while it runs.
        m_database = connection.filePath();
        connection.close();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        storeDay();
        m_eml = m_dir.filePath("eml.json");
        QFile eml(m_eml);
        QVERIFY(eml.open(QIODevice::WriteOnly));
        // Every description field is filled in, so the description can only be the reason in the
        // rows that pass another file or none.
        eml.write(R"json({"title": "Seabirds", "abstract": "Counts.", "contactName": "Kim",
            "contactEmail": "kim@example.org", "license": "CC0-1.0", "citation": "Kim (2026)"})json");
    }

    // Each refusal: exit status 1, one line on standard error saying why, no archive and
    // no partial file, the database as it was.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        // Each row gives arguments, with @eml, @dir and @db standing for the description file, the
        // temporary directory and the database, and text that standard error must contain.
        QTest::newRow("no --out") << QStringList{"--eml", "@eml"} << "dwca needs --out FILE.zip";
        QTest::newRow("bad date") << QStringList{"--eml", "@eml", "--from", "9 July"}
                                  << "--from and --to need dates as YYYY-MM-DD";
        QTest::newRow("dates reversed")
            << QStringList{"--eml", "@eml", "--from", "2026-07-10", "--to", "2026-07-09"}
            << "--from 2026-07-10 comes after --to 2026-07-09";
        // With no --eml, the tool finds no complete description, and its message names the empty
        // title.
        QTest::newRow("no description kept")
            << QStringList{} << "no complete data set description (the title is empty)";
        QTest::newRow("description file missing")
            << QStringList{"--eml", "@dir/none.json"} << "cannot read the description file";
        // The database file passed as the description does not parse as JSON.
        QTest::newRow("description incomplete") << QStringList{"--eml", "@db"} << "not JSON";
        QTest::newRow("unknown species")
            << QStringList{"--eml", "@eml"}
            << "1 species code(s) have no scientific name: QQQQ 4 (1); nothing written "
               "(--skip-unknown leaves their sightings out)";
        QTest::newRow("not a Pelagrin database")
            << QStringList{"--eml", "@eml", "--db", "@eml"} << "is not a Pelagrin database";
        QTest::newRow("no such database")
            << QStringList{"--eml", "@eml", "--db", "@dir/none.sqlite"}
            << "there is no database file";
    }

    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const QString out = m_dir.filePath("refused.dwca.zip");
        QStringList full{"dwca"};
        // The stored database is passed unless the row names its own --db.
        if (!arguments.contains("--db")) {
            full << "--db" << m_database;
        }
        for (QString argument : arguments) {
            // "@dir/none.json" becomes a path in the temporary directory to a file that does not
            // exist.
            argument.replace("@eml", m_eml)
                .replace("@dir", m_dir.path())
                .replace("@db", m_database);
            full << argument;
        }
        // Every row except "no --out" gets an output path, so the file's absence can be checked
        // after the run.
        if (QTest::currentDataTag() != QLatin1String("no --out")) {
            full << "--out" << out;
        }
        const QByteArray before = hashOf(m_database);
        const Run refused = run(full);
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.startsWith("pelagrin-data: ") && refused.err.contains(error),
                 qPrintable(refused.err));
        // Exactly one newline, so the reason takes a single line.
        QCOMPARE(refused.err.count('\n'), 1);
        // Neither the archive nor its .partial file may be left behind.
        QVERIFY(!QFile::exists(out) && !QFile::exists(out + ".partial"));
        QCOMPARE(hashOf(m_database), before);
    }

    // With --skip-unknown the archive is written and the summary names what was left out;
    // the database file is not changed by a byte.
    void skipUnknownWritesAndNames()
    {
        const QString out = m_dir.filePath("day.dwca.zip");
        const QByteArray before = hashOf(m_database);
        const Run written = run({"dwca", "--db", m_database, "--eml", m_eml, "--skip-unknown",
                                 "--station", "s1", "--out", out});
        QVERIFY2(written.code == 0, qPrintable(written.err));
        // Only the known species' sighting becomes an occurrence, and the summary names the
        // unknown code in the same form the refusal used.
        QVERIFY2(written.out.contains("occurrences 1,") &&
                     written.out.contains("left out, no scientific name: QQQQ 4 (1)"),
                 qPrintable(written.out));
        QVERIFY(QFile::exists(out) && !QFile::exists(out + ".partial"));
        QCOMPARE(hashOf(m_database), before);
        // Read by Python's zipfile: the five entries.
        QProcess python;
        // Python's zipfile opening the archive shows that it is a readable zip; its sorted entry
        // names, joined by spaces, must be the five files.
        python.start("python3", {"-c",
                                 "import sys, zipfile; print(' '.join(sorted(zipfile.ZipFile("
                                 "sys.argv[1]).namelist())))",
                                 out});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                 QStringLiteral("eml.xml event.txt extendedmeasurementorfact.txt meta.xml "
                                "occurrence.txt"));
    }
};

QTEST_GUILESS_MAIN(TestDwcaCommand)
#include "tst_DwcaCommand.moc"
