#include "store/AppIdentity.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/LocalStorageLocation.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationSchema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// pelagrin-data run as a script would run it, on a database in a temporary folder.
class TestPelagrinData : public QObject
{
    Q_OBJECT

    struct Run
    {
        int code = -1;
        QString out;
        QString err;
    };

    static Run run(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(PELAGRIN_DATA_EXECUTABLE, arguments);
        tool.waitForFinished(60000);
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    // A database with two observations, made by the core as the program makes it.
    static QString makeDatabase(const QTemporaryDir& dir)
    {
        return makeDatabase(dir.filePath("storage"));
    }

    static QString makeDatabase(const QString& offlineStoragePath)
    {
        DatabaseConnection connection(offlineStoragePath);
        DiagnosticLog log(connection);
        ObservationDatabase database(connection, log);
        database.dbInit();
        int record = 11;
        for (const char* time : {"10:00:00", "10:05:00"}) {
            ObservationRow row;
            row.set("record", record++);
            row.set("species", "NOFU");
            row.set("comments", "with, comma");
            row.set("date", "2026-12-16");
            row.set("time", time);
            row.set("type", "USER");
            database.insertObservation(row);
        }
        const QString path = connection.filePath();
        connection.close();
        return path;
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static int backupFiles(const QString& folder)
    {
        return static_cast<int>(
            QDir(folder)
                .entryList({"settings_v*.csv", "observations_v*.csv", "log_v*.csv"}, QDir::Files)
                .size());
    }

    static int count(const QString& database)
    {
        const DatabaseConnection connection = DatabaseConnection::ofFile(database);
        QSqlQuery query(connection.open().value());
        query.exec("SELECT count(*) FROM observations");
        const int rows = query.next() ? query.value(0).toInt() : -1;
        query.finish();
        connection.close();
        return rows;
    }

private slots:
    void initTestCase()
    {
        // The program's own settings and database, in this test's home.
        AppIdentity::apply();
    }

    void exportWritesTheThreeFilesAndPrintsThem()
    {
        QTemporaryDir dir;
        const QString database = makeDatabase(dir);
        const Run result = run({"export", "--db", database, "--out", dir.filePath("out")});
        QCOMPARE(result.code, 0);
        QCOMPARE(result.err, QString());
        const QStringList paths = result.out.trimmed().split('\n');
        QCOMPARE(paths.size(), 3);
        QVERIFY(QFileInfo(paths.at(0)).fileName().startsWith("settings_v3.0.0_"));
        QFile observations(paths.at(1));
        QVERIFY(observations.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = observations.readAll().split('\n');
        QCOMPARE(lines.first(), ObservationSchema::csvHeaders().join(',').toUtf8());
        QCOMPARE(lines.size(), 4); // header, two rows, the empty rest
        QVERIFY(lines.at(1).contains(",\"with, comma\","));
    }

    void importReplacesTheRowsAndCountsThem()
    {
        QTemporaryDir dir;
        const QString database = makeDatabase(dir);
        const QString exported =
            run({"export", "--db", database, "--out", dir.filePath("out")}).out.split('\n').at(1);
        QFile file(exported);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray firstRowOnly = file.readLine(); // the header, then the first row
        firstRowOnly += file.readLine();
        file.close();
        QFile cut(dir.filePath("one.csv"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(firstRowOnly);
        cut.close();

        const Run result = run(
            {"import", "--db", database, "--backup-dir", dir.filePath("backup"), cut.fileName()});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QVERIFY2(result.out.startsWith("stored 1 records from "), qPrintable(result.out));
        QVERIFY2(result.out.contains("\nbackup written to " + dir.filePath("backup") + "\n"),
                 qPrintable(result.out));
        QCOMPARE(count(database), 1);
        QCOMPARE(QDir(dir.filePath("backup")).entryList(QDir::Files).size(), 3);
    }

    // An import into the program's own database, named by whatever path, sets the
    // program's record number to the highest one imported as the program does; an import
    // into another database leaves the program's settings as they were and puts its backup
    // beside that database.
    void importTouchesTheProgramsSettingsOnlyForItsOwnDatabase_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("record");
        QTest::newRow("the program's database, no --db") << "program" << 12;
        QTest::newRow("the program's database by a link") << "link" << 12;
        QTest::newRow("another database") << "other" << 57;
    }

    void importTouchesTheProgramsSettingsOnlyForItsOwnDatabase()
    {
        QFETCH(QString, target);
        QFETCH(int, record);
        QTemporaryDir dir;
        const QString program = makeDatabase(LocalStorageLocation::defaultOfflineStoragePath());
        const QString other = makeDatabase(dir);
        QVERIFY(QFile::link(program, dir.filePath("link.sqlite")));
        const QString programExport = dir.filePath("program-export");
        {
            AppSettings settings;
            settings.setExportDirName(programExport);
            settings.setRecord(57);
        }
        const QString settingsFile = QSettings().fileName();
        const QByteArray settingsBefore = contents(settingsFile);
        const QString file =
            run({"export", "--db", other, "--out", dir.filePath("out")}).out.split('\n').value(1);
        QVERIFY(QFile::exists(file));

        QStringList arguments{"import", file};
        if (target != "program") {
            arguments << "--db" << (target == "link" ? dir.filePath("link.sqlite") : other);
        }
        const Run result = run(arguments);
        QCOMPARE(result.code, 0);
        QCOMPARE(result.err, QString());
        QCOMPARE(AppSettings().record(), record);
        QCOMPARE(AppSettings().exportDirName(), programExport);
        const QString backupFolder =
            target == "other" ? QFileInfo(other).absolutePath() : programExport;
        QVERIFY2(result.out.endsWith("\nbackup written to " + backupFolder + "\n"),
                 qPrintable(result.out));
        if (target == "other") {
            QCOMPARE(contents(settingsFile), settingsBefore);
            QCOMPARE(backupFiles(QFileInfo(other).absolutePath()), 3);
            QCOMPARE(backupFiles(programExport), 0);
        } else {
            QCOMPARE(backupFiles(programExport), 3);
        }
    }

    void badLineIsNamedAndFailsTheRun()
    {
        QTemporaryDir dir;
        const QString database = makeDatabase(dir);
        QFile bad(dir.filePath("bad.csv"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(ObservationSchema::csvHeaders().join(',').toUtf8() + "\nonly,three,fields\n");
        bad.close();
        const Run result = run(
            {"import", "--db", database, "--backup-dir", dir.filePath("backup"), bad.fileName()});
        QCOMPARE(result.code, 1);
        QCOMPARE(result.err.count('\n'), 1);
        QVERIFY2(result.err.startsWith("pelagrin-data: import of ") &&
                     result.err.contains("line 2: 3 fields, 40 expected") &&
                     result.err.contains("nothing was changed, no backup was written"),
                 qPrintable(result.err));
        QVERIFY(!QDir(dir.filePath("backup")).exists());
    }

    void missingDatabaseOrCommandFailsClearly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no database") << QStringList{"export", "--db", "/nonexistent/x.sqlite"}
                                     << "there is no database file /nonexistent/x.sqlite";
        QTest::newRow("no command")
            << QStringList{}
            << "expected \"export\", \"import FILE\", \"esas\", \"gis\", \"check\", \"push\" or "
               "\"pull\"";
        QTest::newRow("import without file") << QStringList{"import"} << "expected";
        QTest::newRow("push without an archive")
            << QStringList{"push"} << "push needs --to CONNINFO";
        QTest::newRow("pull without a cruise")
            << QStringList{"pull", "--from", "service=seabirds", "--out", "c.sqlite"}
            << "pull needs --from CONNINFO, --cruise ID and --out FILE";
        QTest::newRow("gis without a file") << QStringList{"gis"} << "gis needs --out FILE";
        QTest::newRow("gis in an unknown format")
            << QStringList{"gis", "--out", "day.shp", "--format", "SHP"}
            << "unknown format \"SHP\"; one of GPKG, GPX, KML, GeoJSON, FlatGeobuf";
        QTest::newRow("gis of a date not written as one")
            << QStringList{"gis", "--out", "day.gpkg", "--date", "17/12/2026"}
            << "--date needs a date as YYYY-MM-DD, not \"17/12/2026\"";
    }

    void missingDatabaseOrCommandFailsClearly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run result = run(arguments);
        QCOMPARE(result.code, 1);
        QVERIFY2(result.err.startsWith("pelagrin-data: ") && result.err.contains(message),
                 qPrintable(result.err));
    }

    void helpListsTheCommands()
    {
        const Run result = run({"--help"});
        QCOMPARE(result.code, 0);
        QVERIFY(result.out.contains("pelagrin-data import [--db FILE] [--backup-dir DIR] FILE"));
    }

    // The ESAS check of a file: the format's example passes; a fault is told with its line.
    void esasCheck()
    {
        QFile page(PELAGRIN_SOURCE_DIR "/tests/data/esas/format.md");
        QVERIFY(page.open(QIODevice::ReadOnly));
        QByteArray example = page.readAll();
        const qsizetype start = example.indexOf("```\n") + 4;
        example = example.mid(start, example.indexOf("```", start) - start);
        QTemporaryDir dir;
        for (const bool faulty : {false, true}) {
            QFile file(dir.filePath(faulty ? "faulty.txt" : "example.txt"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(faulty ? QByteArray(example).replace("1100031821", "1100031820") : example);
            file.close();
            const Run result = run({"esas", "--check", file.fileName()});
            QCOMPARE(result.code, faulty ? 1 : 0);
            QCOMPARE(result.out, faulty ? file.fileName() + ":7: ObservationID \"1100031820\" "
                                                            "already used on line 6\n"
                                        : file.fileName() + ": no problems\n");
            QCOMPARE(result.err.count('\n'), faulty ? 1 : 0);
        }
    }

    // The ESAS export of a database: the file passes its own check, the summary tells what
    // it holds and what was left out; a campaign file without its ids changes nothing.
    void esasExport()
    {
        QTemporaryDir dir;
        const QString database = makeDatabase(dir);
        {
            const DatabaseConnection connection = DatabaseConnection::ofFile(database);
            QSqlQuery query(connection.open().value());
            QVERIFY(query.exec("UPDATE observations SET on_off_transect = 'ON', tx_width = '300', "
                               "transect = '1', latitude_wgs84 = 57.1, longitude_wgs84 = -170.2, "
                               "gps_time = date || 'T' || time || '-0800', count = 2"));
            // Track points at the observations' times: the bins take their positions.
            QVERIFY(query.exec("INSERT INTO observations (date, time, type, on_off_transect, "
                               "tx_width, transect, latitude_wgs84, longitude_wgs84, gps_time) "
                               "SELECT date, time, 'GPS', on_off_transect, tx_width, transect, "
                               "latitude_wgs84, longitude_wgs84, gps_time FROM observations"));
            query.finish();
        }
        QFile campaign(dir.filePath("campaign.json"));
        QVERIFY(campaign.open(QIODevice::WriteOnly));
        campaign.write(R"({"dataRightsHolder": "1234", "country": "US", "campaignId": "c1",
            "samplingMethod": "1", "targetTaxa": "1"})");
        campaign.close();
        const QString out = dir.filePath("cruise-esas.txt");
        const Run result =
            run({"esas", "--db", database, "--campaign", campaign.fileName(), "--out", out});
        QCOMPARE(result.code, 0);
        QVERIFY2(result.out.startsWith("samples 1, positions 2, observations 2 -> " + out + "\n"),
                 qPrintable(result.out));
        QVERIFY(result.out.contains("birds (records) by species: NOFU 4 (2)\n"));
        QCOMPARE(run({"esas", "--check", out}).code, 0);

        QFile bad(dir.filePath("bad.json"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(R"({"country": "US"})");
        bad.close();
        QFile::remove(out);
        const Run refused =
            run({"esas", "--db", database, "--campaign", bad.fileName(), "--out", out});
        QCOMPARE(refused.code, 1);
        QVERIFY(refused.err.contains("gives no dataRightsHolder"));
        QVERIFY(!QFile::exists(out));
    }

    // The GIS export of a database: the features per layer on standard output; a second run
    // to the same file is refused and leaves the first as it was.
    void gisExport()
    {
        QTemporaryDir dir;
        const QString database = makeDatabase(dir);
        const QString out = dir.filePath("day.gpkg");
        const Run result = run({"gis", "--db", database, "--out", out});
        QCOMPARE(result.code, 0);
        QVERIFY2(result.out.startsWith("written: " + out + "\nobservations: "),
                 qPrintable(result.out));
        QVERIFY(result.out.contains("\ntrack: 0 features\n"));
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray first = written.readAll();
        written.close();
        const Run again = run({"gis", "--db", database, "--out", out});
        QCOMPARE(again.code, 1);
        QCOMPARE(again.err, "pelagrin-data: " + out + " exists; it is not overwritten\n");
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), first);
    }

    // The data checks of a database: one line a finding, exit status 1 with any error; a
    // date without rows checks clean.
    void checkTellsEachFinding()
    {
        QTemporaryDir dir;
        const QString database = makeDatabase(dir);
        const Run result = run({"check", "--db", database});
        QCOMPARE(result.code, 1);
        QVERIFY2(result.out.startsWith(
                     "2026-12-16 10:00:00 record 11 USER error: sighting without a position\n"
                     "2026-12-16 10:00:00 record 11 USER error: sighting without a count\n"),
                 qPrintable(result.out));
        QVERIFY2(result.out.contains("\n4 finding(s), 4 error(s)"), qPrintable(result.out));
        const Run clean = run({"check", "--db", database, "--date", "2026-12-17"});
        QCOMPARE(clean.code, 0);
        QVERIFY2(clean.out.startsWith("0 finding(s), 0 error(s)"), qPrintable(clean.out));
        QCOMPARE(run({"check", "--db", database, "--date", "2026-12-16", "--to", "2026-12-17"}).err,
                 "pelagrin-data: check takes --date or --from/--to, not both\n");
        QCOMPARE(run({"check", "--db", database, "--from", "16.12.2026"}).err,
                 "pelagrin-data: dates are written YYYY-MM-DD\n");
    }
};

QTEST_GUILESS_MAIN(TestPelagrinData)
#include "tst_PelagrinData.moc"
