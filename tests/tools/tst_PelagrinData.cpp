#include "ManualPageSynopsis.h"
#include "store/AppIdentity.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/LocalStorageLocation.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationSchema.h"
#include "store/PlatformPaths.h"

#include <cmath>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <QUrl>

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

    // A survey day on the equator, written by the core as the program writes it: fixes every
    // 10 s sailing east 0.0005 degrees (55.66 m on the WGS 84 ellipsoid) a fix; transect T1
    // on effort 08:00:00-08:10:00 (60 legs, Beaufort 3 then 4), off transect until 08:15:00,
    // T2 on effort 08:20:00-08:25:00 (30 legs, Beaufort 5); six sightings on the track.
    static QString makeSurveyDay(const QString& offlineStoragePath)
    {
        DatabaseConnection connection(offlineStoragePath);
        DiagnosticLog log(connection);
        ObservationDatabase database(connection, log);
        database.dbInit();
        int record = 0;
        double longitude = 0;
        const auto store = [&](const QTime& time, const char* transect, bool on, int beaufort,
                               const char* species = nullptr, int count = 0) {
            ObservationRow row;
            row.set("record", ++record);
            row.set("date", "2026-07-10");
            row.set("time", time.toString("hh:mm:ss"));
            row.set("gps_time", "2026-07-10T" + time.toString("hh:mm:ss") + "Z");
            row.set("type", species ? "USER" : "GPS");
            row.set("transect", transect);
            row.set("tx_width", "300");
            row.set("on_off_transect", on ? "ON" : "OFF");
            row.set("beaufort", beaufort);
            row.set("port_condition", on ? "Good" : "Poor");
            row.set("port_observer", "ABC");
            row.set("latitude_wgs84", 0.0);
            row.set("longitude_wgs84", longitude);
            if (species) {
                row.set("species", species);
                row.set("count", count);
                row.set("bin", "1");
            }
            database.insertObservation(row);
        };
        const auto sail = [&](const QTime& from, int fixes, const char* transect, bool on,
                              int beaufort) {
            for (int i = 0; i < fixes; ++i) {
                store(from.addSecs(10 * i), transect, on, beaufort);
                longitude += 0.0005;
            }
        };
        sail(QTime(8, 0), 30, "T1", true, 3);
        sail(QTime(8, 5), 31, "T1", true, 4);
        sail(QTime(8, 10, 10), 30, "T1", false, 4);
        sail(QTime(8, 20), 31, "T2", true, 5);
        longitude = 0.0012;
        store(QTime(8, 2, 1), "T1", true, 3, "NOFU", 5);
        store(QTime(8, 3, 1), "T1", true, 3, "NOFU", 7);
        store(QTime(8, 4, 1), "T1", true, 3, "BLKI", 20);
        store(QTime(8, 5, 1), "T1", true, 4, "XXZZ", 2);
        longitude = 0.05;
        store(QTime(8, 21, 1), "T2", true, 5, "COMU", 1);
        store(QTime(8, 22, 1), "T2", true, 5, "TUPU", 3);
        const QString path = connection.filePath();
        connection.close();
        return path;
    }

    // One hour at 52 N sailing east across 180 degrees, written by the core: fixes every 10 s,
    // 0.001 degrees (68.678 m on the WGS 84 ellipsoid, by PROJ's geod) apart, from 179.85 E
    // at 08:00:00; all on effort, at Beaufort 3, the first half-hour (180 legs) on transect
    // "A|B <i>&" 300 m wide, the second (180 legs, from 08:30:10) on transect "B <i>&"
    // "300|A" wide; a sighting each side of 180.
    static QString makeDayAcross180(const QString& offlineStoragePath)
    {
        DatabaseConnection connection(offlineStoragePath);
        DiagnosticLog log(connection);
        ObservationDatabase database(connection, log);
        database.dbInit();
        const auto store = [&](int i, const char* species) {
            const bool first = i <= 180;
            const QString time = QTime(8, 0).addSecs(10 * i).toString("hh:mm:ss");
            double longitude = 179.85 + 0.001 * i;
            longitude = std::round((longitude > 180 ? longitude - 360 : longitude) * 1e6) / 1e6;
            ObservationRow row;
            row.set("record", species ? 1000 + i : i);
            row.set("date", "2026-07-10");
            row.set("time", species ? QTime(8, 0).addSecs(10 * i + 1).toString("hh:mm:ss") : time);
            row.set("gps_time", "2026-07-10T" + row.value("time").toString() + "Z");
            row.set("type", species ? "USER" : "GPS");
            row.set("transect", first ? "A|B <i>&" : "B <i>&");
            row.set("tx_width", first ? "300" : "300|A");
            row.set("on_off_transect", "ON");
            row.set("beaufort", 3);
            row.set("port_observer", "ABC");
            row.set("latitude_wgs84", 52.0);
            row.set("longitude_wgs84", longitude);
            if (species) {
                row.set("species", species);
                row.set("count", 4);
                row.set("bin", "1");
            }
            database.insertObservation(row);
        };
        for (int i = 0; i <= 361; ++i) {
            store(i, nullptr);
        }
        store(100, "NOFU");
        store(250, "BLKI");
        const QString path = connection.filePath();
        connection.close();
        return path;
    }

    // The text of a dumped DOM: tags and the style sheet out, blanks made one.
    static QString textOf(QString dom)
    {
        dom.remove(QRegularExpression("<style>.*</style>",
                                      QRegularExpression::DotMatchesEverythingOption));
        dom.remove(
            QRegularExpression("<svg.*?</svg>", QRegularExpression::DotMatchesEverythingOption));
        return dom.replace(QRegularExpression("<[^>]*>"), " ").simplified();
    }

    // chromium run headless on a file, with a profile of its own.
    static Run chromium(const QString& chromiumPath, const QTemporaryDir& dir,
                        const QStringList& arguments)
    {
        QProcess browser;
        browser.start(chromiumPath, QStringList{"--headless", "--no-sandbox", "--disable-gpu",
                                                "--hide-scrollbars",
                                                "--user-data-dir=" + dir.filePath("profile")} +
                                        arguments);
        browser.waitForFinished(180000);
        return {browser.exitCode(), QString::fromUtf8(browser.readAllStandardOutput()),
                QString::fromUtf8(browser.readAllStandardError())};
    }

    // A file of another kind, made by the program that makes such files: an MBTiles
    // basemap by GDAL, a GeoPackage by our own GIS export (its layer is named
    // "observations"), an empty file, a text file. Empty when it could not be made.
    static QString otherFile(const QTemporaryDir& dir, const QString& kind)
    {
        if (kind == "mbtiles") {
            QImage picture(256, 256, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            const QString png = dir.filePath("world.png");
            const QString path = dir.filePath("world.mbtiles");
            const QString edge = QStringLiteral("20037508.342789244");
            QProcess gdal;
            gdal.start("gdal_translate", {"-q", "-of", "MBTILES", "-a_srs", "EPSG:3857", "-a_ullr",
                                          "-" + edge, edge, edge, "-" + edge, png, path});
            const bool made = picture.save(png) && gdal.waitForFinished(60000) &&
                              gdal.exitCode() == 0 && QFile::remove(png);
            return made ? path : QString();
        }
        if (kind == "gpkg") {
            QTemporaryDir source;
            const QString path = dir.filePath("day.gpkg");
            return run({"gis", "--db", makeDatabase(source), "--out", path}).code == 0 ? path
                                                                                       : QString();
        }
        QFile file(dir.filePath(kind == "text" ? "notes.txt" : "empty.sqlite"));
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        file.write(kind == "text" ? "Fulmars all day, no track.\n" : "");
        return file.fileName();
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

    // Records of one date, time and type, as when two observers' files are put together or a
    // row is copied: none is merged into another. Sightings are all kept (the later at the next
    // free second), a copy is stored once, two track points of a second refuse the file naming
    // both lines. The count printed is the count stored: Python's sqlite3 module reads the
    // database and its csv module a new export.
    void importKeepsEveryRecordOfASharedSecond_data()
    {
        QTest::addColumn<QStringList>("added"); // records after the export's two, each edited
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("rows"); // time and species of every stored row
        QTest::newRow("another observer's sighting and a copy")
            << QStringList{"", ",NOFU,|,BLKI,"} << 0
            << QStringList{"stored 3 records from ",
                           "line 4 is a copy of line 2, every field the same: stored once",
                           "lines 2 and 5 are USER records of 2026-12-16 10:00:00: line 5 stored "
                           "at 2026-12-16 10:00:01, the next free second"}
            << QStringList{"10:00:00 NOFU", "10:00:01 BLKI", "10:05:00 NOFU"};
        QTest::newRow("two track points of one second")
            << QStringList{",USER,|,GPS,", ",USER,|,GPS,;,NOFU,|,BLKI,"} << 1
            << QStringList{"lines 4 and 5 are GPS records of 2026-12-16 10:00:00 with other "
                           "values; a second holds one GPS record",
                           "nothing was changed, no backup was written"}
            << QStringList{"10:00:00 NOFU", "10:05:00 NOFU"};
    }

    void importKeepsEveryRecordOfASharedSecond()
    {
        QFETCH(QStringList, added);
        QFETCH(int, code);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, rows);
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty()) {
            QSKIP("python3 is not installed");
        }
        QTemporaryDir dir;
        const QString database = makeDatabase(dir);
        const QString exported =
            run({"export", "--db", database, "--out", dir.filePath("out")}).out.split('\n').at(1);
        QList<QByteArray> lines = contents(exported).split('\n');
        QCOMPARE(lines.size(), 4); // header, two rows, the empty rest
        // Each added record: the first row with its edits ("from|to", separated by ';').
        for (const QString& edits : added) {
            QByteArray line = lines.at(1);
            for (const QString& edit : edits.split(';', Qt::SkipEmptyParts)) {
                line.replace(edit.section('|', 0, 0).toUtf8(), edit.section('|', 1).toUtf8());
            }
            lines.insert(lines.size() - 1, line);
        }
        QFile file(dir.filePath("together.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines.join('\n'));
        file.close();

        const Run result = run(
            {"import", "--db", database, "--backup-dir", dir.filePath("backup"), file.fileName()});
        QCOMPARE(result.code, code);
        for (const QString& text : printed) {
            QVERIFY2((code == 0 ? result.out : result.err).contains(text),
                     qPrintable(result.out + result.err));
        }
        QProcess stored;
        stored.start(python, {"-c",
                              "import sqlite3,sys\n"
                              "for r in sqlite3.connect(sys.argv[1]).execute('SELECT time,species "
                              "FROM observations ORDER BY date,time,type'): print(*r)",
                              database});
        QVERIFY(stored.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(stored.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                 rows);
        if (code == 0) {
            QVERIFY(result.out.startsWith(QString("stored %1 records from ").arg(rows.size())));
        }
        const QString again =
            run({"export", "--db", database, "--out", dir.filePath("again")}).out.split('\n').at(1);
        QProcess read;
        read.start(python, {"-c",
                            "import csv,sys\n"
                            "for r in csv.DictReader(open(sys.argv[1],newline='',encoding='utf-8'),"
                            "strict=True): print(r['Time'],r['Species'])",
                            again});
        QVERIFY(read.waitForFinished(20000));
        QStringList exportedRows =
            QString::fromUtf8(read.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        exportedRows.sort();
        QCOMPARE(exportedRows, rows);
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

    // Every command that reads refuses a file that is not a Pelagrin database with one line
    // and exit status 1, and leaves it byte for byte as it was, with nothing written beside
    // it; import refuses it too, but for an empty file, which it makes a database.
    void readingCommandsLeaveOtherFilesAsTheyWere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("MBTiles made by GDAL") << "mbtiles"
                                              << "it has no observations table";
        QTest::newRow("GeoPackage of the GIS export")
            << "gpkg"
            << "its observations table is not Pelagrin's (user_select_1, user_select_2, "
               "user_text, user_numeric, latitude_wgs84, longitude_wgs84, date, gps_time of "
               "another type)";
        QTest::newRow("empty file") << "empty"
                                    << "the file is empty";
        QTest::newRow("text file") << "text"
                                   << "not an SQLite database";
    }

    void readingCommandsLeaveOtherFilesAsTheyWere()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString file = otherFile(dir, kind);
        QVERIFY(!file.isEmpty());
        const QByteArray sha256 =
            QCryptographicHash::hash(contents(file), QCryptographicHash::Sha256);
        const QStringList folder = QDir(dir.path()).entryList(QDir::Files);
        QList<QStringList> commands{
            {"check"},
            {"report", "--date", "2026-12-16", "--out", dir.filePath("day.html")},
            {"gis", "--out", dir.filePath("out.gpkg")},
            {"esas", "--campaign", dir.filePath("campaign.json"), "--out",
             dir.filePath("esas.csv")},
            {"export", "--out", dir.path()},
            {"push", "--to", "host=127.0.0.1 dbname=archive", "--station", "aurora"}};
        if (kind != "empty") {
            commands << QStringList{"import", dir.filePath("rows.csv")};
        }
        for (const QStringList& command : std::as_const(commands)) {
            const Run result = run(command + QStringList{"--db", file});
            QCOMPARE(result.code, 1);
            QVERIFY2(result.err.startsWith("pelagrin-data: " + file +
                                           " is not a Pelagrin database: " + reason) &&
                         result.err.count('\n') == 1,
                     qPrintable(command.first() + ": " + result.err));
            QCOMPARE(QCryptographicHash::hash(contents(file), QCryptographicHash::Sha256), sha256);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), folder);
        }
    }

    void missingDatabaseOrCommandFailsClearly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no database") << QStringList{"export", "--db", "/nonexistent/x.sqlite"}
                                     << "there is no database file /nonexistent/x.sqlite";
        QTest::newRow("no command")
            << QStringList{}
            << "expected \"export\", \"import FILE\", \"esas\", \"gis\", \"check\", \"report\", "
               "\"push\", \"pull\", \"distance\" or \"dwca\"";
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
        QTest::newRow("report without a date") << QStringList{"report", "--out", "day.html"}
                                               << "report needs --date YYYY-MM-DD and --out FILE";
        QTest::newRow("report of a date not written as one")
            << QStringList{"report", "--out", "day.html", "--date", "10.07.2026"}
            << "--date needs a date as YYYY-MM-DD, not \"10.07.2026\"";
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
        QVERIFY(result.out.contains("pelagrin-data dwca [--db FILE] [--from YYYY-MM-DD] [--to "
                                    "YYYY-MM-DD] [--eml FILE.json] [--skip-unknown]"));
        QVERIFY(result.out.contains("pelagrin-data distance [--db FILE] [--from YYYY-MM-DD]"));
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
                     "2026-12-16 10:00:00 record 11 USER error: sighting without a count\n"
                     "2026-12-16 10:00:00 record 11 USER warning: sighting on a day without track "
                     "points\n"),
                 qPrintable(result.out));
        QVERIFY2(result.out.contains("\n6 finding(s): 4 error(s), 2 warning(s)"),
                 qPrintable(result.out));
        const Run clean = run({"check", "--db", database, "--date", "2026-12-17"});
        QCOMPARE(clean.code, 0);
        QVERIFY2(clean.out.startsWith("0 finding(s): 0 error(s), 0 warning(s)"),
                 qPrintable(clean.out));
        QCOMPARE(run({"check", "--db", database, "--date", "2026-12-16", "--to", "2026-12-17"}).err,
                 "pelagrin-data: check takes --date or --from/--to, not both\n");
        QCOMPARE(run({"check", "--db", database, "--from", "16.12.2026"}).err,
                 "pelagrin-data: dates are written YYYY-MM-DD\n");
    }
    // The day report of a survey day, written by the command and read by a real browser:
    // the page shows the map and charts (a screenshot of many colours) and its text holds
    // the effort and species figures worked out by hand from the day above.
    void reportReadsInABrowser()
    {
        const QString chromiumPath = QStandardPaths::findExecutable("chromium");
        if (chromiumPath.isEmpty()) {
            QSKIP("chromium is not installed");
        }
        QTemporaryDir dir;
        const QString database = makeSurveyDay(dir.filePath("storage"));
        const QString out = dir.filePath("day.html");
        const Run result = run({"report", "--db", database, "--date", "2026-07-10", "--out", out});
        QCOMPARE(result.err, QString());
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, "written: " + out + "\n");
        QCOMPARE(QDir(dir.path()).entryList({"day.html*"}, QDir::Files), QStringList{"day.html"});
        // Self-contained: nothing is fetched and no script runs.
        const QString html = QString::fromUtf8(contents(out));
        QVERIFY(!html.contains("<script"));
        QVERIFY(!html.contains(QRegularExpression("(src|href)=\"(https?:|//)")));
        QVERIFY(html.contains("@page { size: A4"));

        const QString url = QUrl::fromLocalFile(out).toString();
        const Run dom = chromium(chromiumPath, dir, {"--dump-dom", url});
        QCOMPARE(dom.code, 0);
        const QString text = textOf(dom.out);
        // Effort: T1 60 legs of 55.66 m in 10 min, T2 30 legs in 5 min; 10.8 kn both.
        for (const char* row :
             {"T1 0:10 3.34 10.8 3–4", "T2 0:05 1.67 10.8 5", "All 0:15 5.01 10.8 3–5"}) {
            QVERIFY2(text.contains(QString::fromUtf8(row)), qPrintable(row + ("\n" + text)));
        }
        // Species, the most individuals first; the code not in the list is marked.
        QVERIFY2(
            text.contains(QString::fromUtf8("Code Common name Scientific name Records Individuals "
                                            "BLKI Black-legged Kittiwake Rissa tridactyla 1 20 "
                                            "NOFU Northern Fulmar Fulmarus glacialis 2 12 "
                                            "TUPU Tufted Puffin Fratercula cirrhata 1 3 "
                                            "XXZZ unknown code 1 2 "
                                            "COMU Common Murre Uria aalge 1 1")),
            qPrintable(text));
        QVERIFY(dom.out.contains("<tr class=\"unknown\"><td>XXZZ</td>"));
        QVERIFY(text.contains("Made by Pelagrin 3.0.0 from " + database));

        const QString shot = dir.filePath("day.png");
        const Run screenshot =
            chromium(chromiumPath, dir, {"--screenshot=" + shot, "--window-size=1200,3000", url});
        QCOMPARE(screenshot.code, 0);
        const QImage image(shot);
        QVERIFY(!image.isNull());
        QSet<QRgb> colours;
        qint64 white = 0;
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3) {
                const QRgb pixel = image.pixel(x, y);
                colours.insert(pixel);
                white += pixel == qRgb(255, 255, 255) ? 1 : 0;
            }
        }
        QVERIFY2(colours.size() > 50, qPrintable(QString::number(colours.size())));
        QVERIFY(white < qint64(image.width() / 3) * (image.height() / 3) * 95 / 100);
    }

    // Every text the day report prints comes from the data or the configuration and is
    // escaped: a transect name, the trip, vessel and observer of the header, species codes
    // and names, the day's comments, the findings and the footer's path come back from a real
    // browser as typed, with no element made from them.
    void reportEscapesEveryText()
    {
        const QString chromiumPath = QStandardPaths::findExecutable("chromium");
        if (chromiumPath.isEmpty()) {
            QSKIP("chromium is not installed");
        }
        QTemporaryDir dir;
        const QString folder = dir.filePath("a&b <i>x</i>");
        QVERIFY(QDir().mkpath(folder));
        const QString transect = "T<b>1</b>&";
        const QString code = "<u>X</u>&";
        const QString trip = "<b>C1</b>&";
        const QString vessel = "R/V <i>Aurora</i>";
        const QString observer = "A<u>B</u>";
        const QString comment = "<script>alert(1)</script> & <s>two</s> birds";
        const QString database = [&] {
            DatabaseConnection connection(folder + "/storage");
            DiagnosticLog log(connection);
            ObservationDatabase store(connection, log);
            store.dbInit();
            int record = 0;
            const auto row = [&](const QString& time, const QString& type) {
                ObservationRow r;
                r.set("record", ++record);
                r.set("date", "2026-07-10");
                r.set("time", time);
                r.set("gps_time", "2026-07-10T" + time + "Z");
                r.set("type", type);
                r.set("transect", transect);
                r.set("trip_id", trip);
                r.set("vessel", vessel);
                r.set("port_observer", observer);
                r.set("tx_width", "300");
                r.set("on_off_transect", "ON");
                r.set("beaufort", 3);
                r.set("latitude_wgs84", 0.0);
                r.set("longitude_wgs84", 0.0005 * record);
                return r;
            };
            for (int i = 0; i < 6; ++i) {
                store.insertObservation(
                    row(QTime(8, 0).addSecs(10 * i).toString("HH:mm:ss"), "GPS"));
            }
            ObservationRow odd = row("08:00:15", "USER");
            odd.set("species", code);
            odd.set("count", 2);
            odd.set("comments", comment);
            store.insertObservation(odd);
            ObservationRow named = row("08:00:25", "USER");
            named.set("species", "NOFU");
            named.set("count", 3);
            store.insertObservation(named);
            ObservationRow uncounted = row("08:00:35", "USER");
            uncounted.set("species", "NOFU");
            store.insertObservation(uncounted);
            const QString path = connection.filePath();
            connection.close();
            return path;
        }();
        // Species names of the configuration, with markup of their own.
        const QString configuration = PlatformPaths::defaultPath("config");
        QVERIFY(QDir().mkpath(configuration));
        QFile names(configuration + "/speciesNames.json");
        QVERIFY(names.open(QIODevice::WriteOnly));
        names.write(
            R"({"NOFU": {"common": "<em>Fulmar</em> & co", "scientific": "<s>Fulmarus</s>"}})");
        names.close();
        const QString out = dir.filePath("day.html");
        const Run result = run({"report", "--db", database, "--date", "2026-07-10", "--out", out});
        QFile::remove(names.fileName());
        QCOMPARE(result.code, 0);
        const Run dom =
            chromium(chromiumPath, dir, {"--dump-dom", QUrl::fromLocalFile(out).toString()});
        QCOMPARE(dom.code, 0);
        for (const char* element : {"<b>", "<i>", "<u>", "<em>", "<s>", "<script"}) {
            QVERIFY2(!dom.out.contains(element), element);
        }
        const auto typed = [](QString text) {
            return text.toHtmlEscaped().replace("&quot;", "\"");
        };
        const QString text = textOf(dom.out);
        for (const QString& shown : {transect, code, QString("<em>Fulmar</em> & co"),
                                     QString("<s>Fulmarus</s>"), database}) {
            QVERIFY2(text.contains(typed(shown)), qPrintable(shown + "\n" + text));
        }
        QVERIFY2(text.contains("sighting without a count"), qPrintable(text));
        QVERIFY2(text.contains("Trip: " + typed(trip) + ". Vessel: " + typed(vessel) +
                               ". Observers: " + typed(observer) + "."),
                 qPrintable(text));
        QVERIFY2(text.contains("Comments Time Species Comment 08:00:15 " + typed(code) + " " +
                               typed(comment) + " Data checks"),
                 qPrintable(text));
    }

    // The report of a day across 180 degrees, read by a real browser: its map is fitted to
    // the hour sailed (a scale bar of a few kilometres, the track across the picture, not
    // the world between its ends), and its effort table holds each transect whole, with
    // the effort sailed on it.
    void reportOfADayAcross180()
    {
        const QString chromiumPath = QStandardPaths::findExecutable("chromium");
        if (chromiumPath.isEmpty()) {
            QSKIP("chromium is not installed");
        }
        QTemporaryDir dir;
        const QString database = makeDayAcross180(dir.filePath("storage"));
        const QString out = dir.filePath("day.html");
        const Run result = run({"report", "--db", database, "--date", "2026-07-10", "--out", out});
        QCOMPARE(result.err, QString());
        QCOMPARE(result.code, 0);
        const Run dom =
            chromium(chromiumPath, dir, {"--dump-dom", QUrl::fromLocalFile(out).toString()});
        QCOMPARE(dom.code, 0);

        // The scale bar: a quarter of the picture at most, of a track 24.7 km long.
        const QRegularExpressionMatch scale =
            QRegularExpression("<text[^>]*>([0-9.]+) (k?m)</text>").match(dom.out);
        QVERIFY2(scale.hasMatch(), qPrintable(dom.out.left(2000)));
        const double barKm = scale.captured(1).toDouble() / (scale.captured(2) == "km" ? 1 : 1000);
        QVERIFY2(barKm >= 1 && barKm <= 10, qPrintable(scale.captured(0)));

        // The picture: the track (its effort colour) runs across most of the width on the
        // middle rows.
        const QRegularExpressionMatch png =
            QRegularExpression("data:image/png;base64,([A-Za-z0-9+/=]+)").match(dom.out);
        QVERIFY(png.hasMatch());
        const QImage map = QImage::fromData(QByteArray::fromBase64(png.captured(1).toLatin1()));
        QCOMPARE(map.size(), QSize(1000, 640));
        int trackColumns = 0;
        for (int x = 0; x < map.width(); ++x) {
            bool track = false;
            for (int y = map.height() / 2 - 3; y <= map.height() / 2 + 3; ++y) {
                const QRgb pixel = map.pixel(x, y);
                track =
                    track || (qAbs(qRed(pixel) - 0x1a) <= 12 && qAbs(qGreen(pixel) - 0x96) <= 12 &&
                              qAbs(qBlue(pixel) - 0x41) <= 12);
            }
            trackColumns += track ? 1 : 0;
        }
        QVERIFY2(trackColumns > 800, qPrintable(QString::number(trackColumns)));

        // The effort table: each transect as stored, as text (no markup made of it).
        QVERIFY(!dom.out.contains("<i>"));
        const QString text =
            textOf(dom.out).replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
        QVERIFY2(text.contains(QRegularExpression(
                     "Transect .*? A\\|B <i>& 0:30 12\\.36 \\S+ 3 B <i>& 0:30 12\\.36 \\S+ 3 "
                     "All 1:00 24\\.72 ")),
                 qPrintable(text));
    }

    // A date without rows, a missing database and an output folder that cannot be written:
    // one line on standard error, exit status 1, and no file.
    void reportFailuresSayWhy()
    {
        QTemporaryDir dir;
        const QString database = makeSurveyDay(dir.filePath("storage"));
        const Run empty = run({"report", "--db", database, "--date", "2026-07-11", "--out",
                               dir.filePath("none.html")});
        QCOMPARE(empty.code, 1);
        QCOMPARE(empty.err,
                 "pelagrin-data: no track points or sightings on 2026-07-11 in " + database + "\n");
        const Run missing = run({"report", "--db", dir.filePath("nothing.sqlite"), "--date",
                                 "2026-07-10", "--out", dir.filePath("none.html")});
        QCOMPARE(missing.code, 1);
        QCOMPARE(missing.err, "pelagrin-data: there is no database file " +
                                  dir.filePath("nothing.sqlite") + "\n");
        // The output's folder is a file: nothing can be written there.
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString blocked = dir.filePath("blocker/day.html");
        const Run unwritable =
            run({"report", "--db", database, "--date", "2026-07-10", "--out", blocked});
        QCOMPARE(unwritable.code, 1);
        QVERIFY2(unwritable.err.startsWith("pelagrin-data: cannot write " + blocked + ": "),
                 qPrintable(unwritable.err));
        QCOMPARE(unwritable.err.count('\n'), 1);
        QCOMPARE(QDir(dir.path()).entryList({"*.html*"}, QDir::Files), QStringList());
    }

    // The manual page, made by help2man from --help as the package makes it and read by
    // man: its synopsis gives one line per command form.
    void manualPageSynopsisHasALinePerCommand()
    {
        QString error;
        const QStringList synopsis = manualPageSynopsis(
            PELAGRIN_DATA_EXECUTABLE,
            "export, import and check Pelagrin survey data without the window", &error);
        if (synopsis.isEmpty() && error.startsWith("help2man and man")) {
            QSKIP(qPrintable(error));
        }
        QVERIFY2(!synopsis.isEmpty(), qPrintable(error));
        const QStringList forms{
            "pelagrin-data export [--db FILE] [--out DIR]",
            "pelagrin-data import [--db FILE] [--backup-dir DIR] FILE",
            "pelagrin-data esas [--db FILE] --campaign FILE --out FILE",
            "pelagrin-data esas --check FILE",
            "pelagrin-data gis [--db FILE] --out FILE",
            "pelagrin-data check [--db FILE]",
            "pelagrin-data report [--db FILE] --date YYYY-MM-DD --out FILE",
            "pelagrin-data push [--db FILE] --to CONNINFO",
            "pelagrin-data pull --from CONNINFO --cruise ID --out FILE",
            "pelagrin-data distance [--db FILE]",
            "pelagrin-data dwca [--db FILE]",
        };
        QCOMPARE(synopsis.size(), forms.size());
        for (qsizetype i = 0; i < forms.size(); ++i) {
            QVERIFY2(synopsis.at(i).startsWith(forms.at(i)), qPrintable(synopsis.at(i)));
        }
    }
};

QTEST_GUILESS_MAIN(TestPelagrinData)
#include "tst_PelagrinData.moc"
