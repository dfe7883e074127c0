/*
 * Exercises CSV export and import of observations end to end, against a real settings file,
 * database and export folder inside a temporary directory. ExchangeFixture builds the settings,
 * connection, diagnostic log, log guard, database, exporter and importer in dependency order. It
 * also pins the exporter's clock so that file names can be predicted. Helpers in the anonymous
 * namespace build header and record bytes from the schema's CSV column order. Each test slot
 * builds its own fixture, writes or exports files, calls importCSV or exportCSV, then checks the
 * table, the guarded log, backup paths and, when python3 is found, what Python's csv or sqlite3
 * modules read back.
 */
#include "exchange/csv/CsvRecordReader.h"
#include "exchange/csv/ObservationExporter.h"
#include "exchange/csv/ObservationImporter.h"
#include "LogGuard.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationSchema.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Export and import through real files and a real database in a temporary folder.
struct ExchangeFixture
{
    // Members initialise in declaration order and every path below is built from this folder, so
    // it must stay the first member.
    QTemporaryDir dir;
    AppSettings settings{dir.filePath("settings.ini")};
    // The database storage lives in the temporary folder too, so each fixture starts empty and
    // leaves nothing behind when it is destroyed.
    DatabaseConnection connection{dir.filePath("storage")};
    // The log is built on the connection, so it must be declared after it.
    DiagnosticLog log{connection};
    // Tests register expected errors with expectError before the call that fails, and read
    // entries, messages, clean or report afterwards.
    LogGuard guard{log};
    ObservationDatabase database{connection, log};
    ObservationExporter exporter{connection, log, settings};
    // The importer is handed the exporter: theBackupHoldsTheRowsBeforeTheImport expects its backup
    // observations file to match, byte for byte, an export taken just before the import.
    ObservationImporter importer{database, log, exporter};

    ExchangeFixture()
    {
        // Creates the schema before any insert or query; every helper below assumes the
        // observations table exists.
        database.dbInit();
        // The default export folder does not exist yet, so badFilesChangeNothing can check that a
        // refused import never created it.
        settings.setExportDirName(dir.filePath("export"));
        // A fixed clock puts every export of one fixture in the same second. That gives the
        // yyyyMMdd_HHmmss stamp checked in the file names, and it makes a second export need the
        // _2 suffix.
        exporter.setClock([] { return QDateTime(QDate(2024, 5, 1), QTime(14, 15, 9)); });
    }

    // Copies each key and value into an ObservationRow. QVERIFY in a void helper marks the test
    // failed and returns only from this helper, so the caller keeps running after a rejected
    // insert.
    void insert(const QVariantMap& values)
    {
        ObservationRow row;
        for (auto it = values.begin(); it != values.end(); ++it) {
            row.set(it.key(), it.value());
        }
        QVERIFY(database.insertObservation(row).ok());
    }

    // Every row, every column as stored, in stored order.
    QList<QVariantList> table()
    {
        QSqlQuery query(connection.open().value());
        // Naming the schema's columns in the query makes each row's positions match
        // ObservationSchema::columnNames(), which the tests use to index into rows.
        query.exec("SELECT " + ObservationSchema::columnNames().join(", ") +
                   " FROM observations ORDER BY rowid");
        QList<QVariantList> rows;
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i) {
                row << query.value(i);
            }
            rows << row;
        }
        return rows;
    }

    // Returns the full path of the written file. It is used for import sources and for the file
    // named blocker, which sits where a folder would have to be created.
    QString write(const QString& name, const QByteArray& content)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

    // Static, so tests can call it without a fixture instance; the whole file is decoded as UTF-8.
    static QString read(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }
};

namespace {

// A complete USER sighting whose gps_time is built from the time given, so two calls with
// different times give rows with different keys.
QVariantMap sampleRow(const QString& time, const QString& comments)
{
    return {{"vessel", "Tiglax"},
            {"trip_id", "T-7"},
            {"record", "12"},
            {"beaufort", "0"},
            {"species", "NOFU"},
            {"count", "3"},
            {"latitude_wgs84", 57.1501316666667},
            {"longitude_wgs84", -170.2497583},
            {"date", "2026-12-16"},
            {"time", time},
            {"comments", comments},
            {"gps_time", "2026-12-16T" + time + "-0900"},
            {"type", "USER"}};
}

QByteArray header()
{
    return ObservationSchema::csvHeaders().join(',').toUtf8() + "\n";
}

// A record of the exchange format with the given date, time, type and comment.
QByteArray record(const QString& time, const QString& type = "USER", int fields = 40)
{
    // Starts with `fields` null values and fills four of them at their CSV positions. `fields`
    // must be larger than each of those positions, or the indexing goes out of range.
    QStringList values(fields, "null");
    const QStringList order = ObservationSchema::columnsInCsvOrder();
    values[order.indexOf("date")] = "2026-12-16";
    values[order.indexOf("time")] = time;
    values[order.indexOf("type")] = type;
    values[order.indexOf("species")] = "BLKI";
    // With fields set to 39, the result is the short record the refusal tests need. The default of
    // 40 matches the header.
    return values.mid(0, fields).join(',').toUtf8() + "\n";
}

// A good record with values changed, by column.
QByteArray recordWith(const QList<QPair<QString, QString>>& changed)
{
    // Takes the 10:00:00 record, drops its line feed with chopped(1) and splits at commas. This
    // works because none of its values holds a comma or a quote.
    QStringList values = QString::fromUtf8(record("10:00:00")).chopped(1).split(',');
    for (const auto& [column, value] : changed) {
        // Each column name must be one the schema lists; indexOf gives -1 for any other name.
        values[ObservationSchema::columnsInCsvOrder().indexOf(column)] = value;
    }
    return values.join(',').toUtf8() + "\n";
}

// A record of the given time, type and species.
QByteArray sighting(const QString& time, const QString& type, const QString& species)
{
    // replace swaps the species value, which is the only field of `record` holding BLKI. Passing
    // "null" gives a record with no species, as track points have.
    return record(time, type).replace("BLKI", species.toUtf8());
}

// Runs a Python program with the arguments; its standard output read as JSON.
QJsonArray python(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Runs python3 -c with the program; the remaining arguments reach Python as sys.argv[1]
    // onward.
    process.start(QStandardPaths::findExecutable("python3"),
                  QStringList{"-c", program} + arguments);
    // A timeout of 20 seconds or a nonzero exit prints Python's stderr and returns an empty array.
    // A comparison against the expected rows then fails on the empty list.
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        qWarning() << process.readAllStandardError();
        return {};
    }
    // If stdout is not a JSON array, array() yields an empty one, with the same effect.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

// Date, time, type and species of every stored row, read by Python's sqlite3 module.
QStringList storedByPython(const QString& database)
{
    QStringList rows;
    // Reads the database file directly, outside Qt's connection, so the check sees what reached
    // the file. Sorting by date, time and type puts DEL before GPS before USER within one second.
    const QJsonArray read =
        python("import sqlite3,sys,json\n"
               "db=sqlite3.connect(sys.argv[1])\n"
               "print(json.dumps(db.execute('SELECT date,time,type,species FROM observations "
               "ORDER BY date,time,type').fetchall()))",
               {database});
    for (const QJsonValue& row : read) {
        QStringList values;
        for (const QJsonValue& value : row.toArray()) {
            // SQL NULL arrives as JSON null and is written as "null", the token the CSV uses.
            // Stored rows and exported rows then compare as the same strings.
            values << (value.isNull() ? QString("null") : value.toString());
        }
        rows << values.join(' ');
    }
    return rows;
}

// The same of every record of an exported observations file, read by Python's csv module.
QStringList exportedByPython(const QString& file)
{
    QStringList rows;
    // DictReader looks fields up by header name, not position. strict=True makes bad quoting raise
    // an error, which ends in an empty result. Python sorts the lists by date, time, type and then
    // species, matching storedByPython's order for these rows.
    const QJsonArray read =
        python("import csv,sys,json\n"
               "r=list(csv.DictReader(open(sys.argv[1],newline='',encoding='utf-8'),strict=True))\n"
               "print(json.dumps(sorted([[x['Date'],x['Time'],x['Type'],x['Species']] "
               "for x in r])))",
               {file});
    for (const QJsonValue& row : read) {
        QStringList values;
        for (const QJsonValue& value : row.toArray()) {
            // No null check is needed: a null in the CSV is the literal text "null".
            values << value.toString();
        }
        rows << values.join(' ');
    }
    return rows;
}

// A good record with one value changed.
QByteArray recordWith(const QString& column, const QString& value)
{
    return recordWith({{column, value}});
}

// A file of 193 records, one a second from 10:00:00, whose record on line `bad` is `badRecord`.
QByteArray cruiseWithBadLine(int bad, const QByteArray& badRecord)
{
    QByteArray content = header();
    for (int line = 2; line <= 194; ++line) {
        content +=
            line == bad ? badRecord : record(QTime(10, 0).addSecs(line).toString("HH:mm:ss"));
    }
    return content;
}

} // namespace

// Each slot builds its own ExchangeFixture, so no database, file or setting carries over from one
// test to another.
class TestObservationExchange : public QObject
{
    Q_OBJECT

private slots:
    // With no rows, three files are expected in this order: settings, observations, log. Each name
    // carries the format version and the fixed clock's stamp, and the observations file is its
    // header alone.
    void exportOfAnEmptyDatabaseWritesThreeFiles()
    {
        ExchangeFixture f;
        f.settings.setTrackLogInterval(15);
        f.settings.setIpv4("10.0.0.5");
        const StoreValue<QStringList> paths = f.exporter.exportCSV();
        QVERIFY2(paths.ok(), qPrintable(paths.error()));
        const QString folder = f.dir.filePath("export/");
        QCOMPARE(paths.value(), QStringList({folder + "settings_v3.0.0_20240501_141509.csv",
                                             folder + "observations_v3.0.0_20240501_141509.csv",
                                             folder + "log_v3.0.0_20240501_141509.csv"}));
        const QStringList settings = f.read(paths.value().at(0)).split('\n');
        QCOMPARE(settings.size(), 22); // header, twenty lines, the empty rest after the last
        QCOMPARE(settings.first(), QString("setting,value"));
        QVERIFY(settings.contains("track_log_interval,15"));
        QVERIFY(settings.contains("play_timer_sound,true"));
        QVERIFY(settings.contains("ipv4,10.0.0.5"));
        // hot_keys_file is expected as the first setting after the header, whatever order the
        // other settings take.
        QCOMPARE(settings.at(1), "hot_keys_file," + f.settings.shortcutsFilename());
        QCOMPARE(f.read(paths.value().at(1)), QString(header()));
        const QStringList log = f.read(paths.value().at(2)).split('\n');
        QCOMPARE(log.first(), QString("ts,level,message"));
        // The last element of the split is the empty string after the final line feed, so size() -
        // 2 is the last log line. The log file is expected to record its own path.
        QVERIFY(log.at(log.size() - 2).endsWith(",DEBUG,writing log to: " + paths.value().at(2)));
    }

    // Both exports fall in the same fixed second. The second set is expected to get a _2 suffix
    // instead of overwriting the first.
    void secondExportInTheSameSecondWritesNewFiles()
    {
        ExchangeFixture f;
        f.insert(sampleRow("10:00:00", "first export"));
        const QStringList first = f.exporter.exportCSV().value();
        QStringList firstContent;
        for (const QString& path : first) {
            firstContent << f.read(path);
        }
        QVERIFY(firstContent.at(1).contains("first export"));
        f.insert(sampleRow("10:00:01", "second export"));
        // Changing a setting makes the second settings file differ, so an overwrite of the first
        // would show in the loop below.
        f.settings.setTrackLogInterval(45);
        const QStringList second = f.exporter.exportCSV().value();
        QCOMPARE(second.size(), 3);
        QVERIFY(second.at(1).endsWith("observations_v3.0.0_20240501_141509_2.csv"));
        QVERIFY(f.read(second.at(1)).contains("second export"));
        // Each file of the first export stays as it was written.
        for (qsizetype i = 0; i < first.size(); ++i) {
            QCOMPARE(f.read(first.at(i)), firstContent.at(i));
        }
    }

    void failedExportIsLoggedAndReported()
    {
        ExchangeFixture f;
        // A plain file named blocker makes blocker/sub impossible to create as a folder, so the
        // export must fail.
        f.write("blocker", "a file where the folder should be");
        f.guard.expectError("error in exportCSV: ");
        // The folder argument overrides the export folder from the settings.
        const StoreValue<QStringList> paths = f.exporter.exportCSV(f.dir.filePath("blocker/sub"));
        QVERIFY(!paths.ok());
    }

    void exportThenImportReproducesTheTable()
    {
        ExchangeFixture f;
        f.insert(sampleRow("10:00:00", "plain"));
        // This comment holds a comma, doubled quotes and a line break, so the round trip needs CSV
        // quoting.
        f.insert(sampleRow("10:00:01", "birds, many \"rafting\"\nsecond line"));
        QVariantMap track = sampleRow("10:00:02", QString());
        track["type"] = "GPS";
        // Without a species, the track row stores a null, so the round trip checks nulls as well
        // as quoting.
        track.remove("species");
        f.insert(track);
        const QList<QVariantList> before = f.table();

        const QStringList exported = f.exporter.exportCSV().value();
        // The spy is created after the export, so it counts only the clear done by the import.
        QSignalSpy cleared(&f.database, &ObservationDatabase::dataCleared);
        const StoreValue<int> stored = f.importer.importCSV(exported.at(1));
        QVERIFY2(stored.ok(), qPrintable(stored.error()));
        QCOMPARE(stored.value(), 3);
        QCOMPARE(cleared.count(), 1);
        const QList<QVariantList> after = f.table();
        QCOMPARE(after.size(), before.size());
        for (int row = 0; row < before.size(); ++row) {
            for (int column = 0; column < before.at(row).size(); ++column) {
                // toString alone would make a null and an empty string equal, so the next line
                // compares nullness separately.
                QCOMPARE(after.at(row).at(column).toString(), before.at(row).at(column).toString());
                QCOMPARE(after.at(row).at(column).isNull(), before.at(row).at(column).isNull());
            }
        }
        // The importer is expected to log each inserted row as its record, type, species, count,
        // latitude, longitude and GPS time.
        QVERIFY(f.guard.messages("INFO").contains("inserting: 12,USER,NOFU,3,57.1501316666667,"
                                                  "-170.2497583,2026-12-16T10:00:00-0900"));
        // The last INFO entry names the file that was imported.
        QCOMPARE(f.guard.messages("INFO").last(), "imported: " + exported.at(1));
    }

    // Doubles and ints go in as C++ values. Each is expected as the shortest text that reads back
    // to the same number. For example, 0.1 + 0.2 becomes 0.30000000000000004, 2.5 stays 2.5 in the
    // distance column, and 1e21 is written as 1e+21.
    void storedNumbersAreWrittenAsTheProgramWritesNumbers()
    {
        ExchangeFixture f;
        QVariantMap row = sampleRow("10:00:00", "plain");
        row["user_numeric"] = 0.1 + 0.2; // a real number in a column without a type
        row["user_text"] = 42;           // a whole number there
        row["distance"] = 2.5;           // a real number in a whole-number column
        row["angle"] = 1e21;
        f.insert(row);
        const QStringList lines =
            ExchangeFixture::read(f.exporter.exportCSV().value().at(1)).split('\n');
        // Splitting at commas is enough here because this row's comment has no comma, quote or
        // line break.
        const QStringList fields = lines.at(1).split(',');
        const QStringList order = ObservationSchema::columnsInCsvOrder();
        QCOMPARE(fields.at(order.indexOf("user_numeric")), QString("0.30000000000000004"));
        QCOMPARE(fields.at(order.indexOf("user_text")), QString("42"));
        QCOMPARE(fields.at(order.indexOf("distance")), QString("2.5"));
        QCOMPARE(fields.at(order.indexOf("angle")), QString("1e+21"));
        QCOMPARE(fields.at(order.indexOf("count")), QString("3"));
        // A column the row never set is written as the text null.
        QCOMPARE(fields.at(order.indexOf("flock_id")), QString("null"));
    }

    void pythonsCsvModuleReadsTheExportBack()
    {
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty()) {
            // The test is skipped, not failed, when python3 is absent. The program prints every
            // parsed row as a JSON list of strings.
            QSKIP("python3 is not installed");
        }
        ExchangeFixture f;
        f.insert(sampleRow("10:00:01", "birds, many \"rafting\"\nsecond line"));
        const QString path = f.exporter.exportCSV().value().at(1);
        QProcess reader;
        reader.start(python, {"-c",
                              "import csv,sys,json\n"
                              "rows=list(csv.reader(open(sys.argv[1],newline='',"
                              "encoding='utf-8')))\n"
                              "print(json.dumps(rows))",
                              path});
        QVERIFY(reader.waitForFinished(20000));
        const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
        // Two rows mean the header and one record: the line break inside the comment did not split
        // the record.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toArray().size(), 40);
        const QJsonArray values = rows.at(1).toArray();
        const QStringList order = ObservationSchema::columnsInCsvOrder();
        QCOMPARE(values.at(order.indexOf("comments")).toString(),
                 QString("birds, many \"rafting\"\nsecond line"));
        // The latitude keeps the text of its stored value, fifteen significant digits here.
        QCOMPARE(values.at(order.indexOf("latitude_wgs84")).toString(),
                 QString("57.1501316666667"));
        QCOMPARE(values.at(order.indexOf("flock_id")).toString(), QString("null"));
    }

    // The fix's quality stays in the database: the CSV file keeps the header and the 40
    // fields it had before the quality was stored (read by Python's csv module), and the
    // file imports as before, each row without a quality of its own.
    void fixQualityLeavesTheCsvAsItWas()
    {
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty()) {
            QSKIP("python3 is not installed");
        }
        ExchangeFixture f;
        QVariantMap sighting = sampleRow("10:00:00", "plain");
        QVariantMap track = sampleRow("10:00:01", QString());
        track["type"] = "GPS";
        // Both a USER row and a GPS row carry the same four values, so neither row type may bring
        // them into the CSV.
        for (QVariantMap* row : {&sighting, &track}) {
            row->insert("fix_satellites", 7);
            row->insert("fix_hdop", 4.25);
            row->insert("fix_quality", 2);
            row->insert("fix_age", 913);
        }
        f.insert(sighting);
        f.insert(track);
        const QString path = f.exporter.exportCSV().value().at(1);
        QProcess reader;
        reader.start(python, {"-c",
                              "import csv,sys,json\n"
                              "rows=list(csv.reader(open(sys.argv[1],newline='',"
                              "encoding='utf-8')))\n"
                              "print(json.dumps(rows))",
                              path});
        QVERIFY(reader.waitForFinished(20000));
        const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
        // The header and two records.
        QCOMPARE(rows.size(), 3);
        QStringList header;
        for (const QJsonValue& name : rows.at(0).toArray()) {
            header << name.toString();
        }
        // The header as files written before the quality was stored have it.
        QCOMPARE(header.join(','),
                 QString("Vessel,TxWidth,TripID,Transect,Record,PortObs,StarboardObs,"
                         "PortCondition,StarboardCondition,Beaufort,Weather,CloudCover,FogConc,"
                         "IceType,IceConc,On/OffTx,Type,ObsSideIO,ObsSidePS,Species,Count,"
                         "PrimaryBehavior,SecondaryBehavior,Age,Sex,Plumage,Distance,Angle,Bin,"
                         "UserSelect1,UserSelect2,UserText,UserNumeric,Latitude,Longitude,Date,"
                         "Time,GPSTime,Comments,FlockId"));
        for (int i = 1; i < rows.size(); ++i) {
            const QJsonArray values = rows.at(i).toArray();
            // Every record keeps the 40 fields of the header.
            QCOMPARE(values.size(), 40);
            for (const QJsonValue& value : values) {
                // 913 and 4.25 appear in no other field of these rows, so finding either one would
                // show that an age or HDOP value was exported.
                QVERIFY(value.toString() != "913" && value.toString() != "4.25");
            }
        }

        const StoreValue<int> stored = f.importer.importCSV(path);
        QVERIFY2(stored.ok(), qPrintable(stored.error()));
        QCOMPARE(stored.value(), 2);
        QSqlQuery query(f.connection.open().value());
        // Both imported rows are expected to have all four columns null.
        QVERIFY(query.exec("SELECT count(*) FROM observations WHERE fix_satellites IS NULL AND "
                           "fix_hdop IS NULL AND fix_quality IS NULL AND fix_age IS NULL"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 2);
        // report() becomes the failure message if the guard saw any unexpected entry.
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    // A comment typed as a lone line break must be quoted, or it would end the record: Python's
    // csv module and our own importer both read each one back as it was stored.
    void lineBreaksAloneSurviveTheRoundTrip()
    {
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty()) {
            QSKIP("python3 is not installed");
        }
        // Bare LF, bare CR, CRLF, two LFs, and spaces around CRLF: each must reach both readers
        // exactly as stored.
        const QStringList comments = {"\n", "\r", "\r\n", "\n\n", " \r\n "};
        ExchangeFixture f;
        for (int i = 0; i < comments.size(); ++i) {
            f.insert(
                sampleRow(QString("10:00:%1").arg(i, 2, 10, QLatin1Char('0')), comments.at(i)));
        }
        const QString path = f.exporter.exportCSV().value().at(1);
        QProcess reader;
        reader.start(python, {"-c",
                              "import csv,sys,json\n"
                              "rows=list(csv.reader(open(sys.argv[1],newline='',"
                              "encoding='utf-8'),strict=True))\n"
                              "print(json.dumps(rows))",
                              path});
        QVERIFY(reader.waitForFinished(20000));
        const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
        // One row per comment plus the header; strict=True would have failed on any stray quote.
        QCOMPARE(rows.size(), comments.size() + 1);
        const qsizetype column = ObservationSchema::columnsInCsvOrder().indexOf("comments");
        for (int i = 0; i < comments.size(); ++i) {
            QCOMPARE(rows.at(i + 1).toArray().size(), 40);
            QCOMPARE(rows.at(i + 1).toArray().at(column).toString(), comments.at(i));
        }

        // An explicit backup folder keeps the backup out of the export folder from which the
        // import file was read.
        const StoreValue<int> stored = f.importer.importCSV(path, f.dir.filePath("backup"));
        QVERIFY2(stored.ok(), qPrintable(stored.error()));
        QCOMPARE(stored.value(), comments.size());
        // The table uses schema column order and the CSV uses its own order, so each lookup uses
        // the index from its own list.
        const qsizetype storedColumn = ObservationSchema::columnNames().indexOf("comments");
        const QList<QVariantList> table = f.table();
        for (int i = 0; i < comments.size(); ++i) {
            QCOMPARE(table.at(i).at(storedColumn).toString(), comments.at(i));
        }
    }

    // Values each typed column holds in an export, and the header as the exporter writes it.
    void goodValuesOfTypedColumnsAreImported_data()
    {
        // Each row gives a column and a value written into one otherwise valid record.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("count null") << "count"
                                    << "null";
        QTest::newRow("negative angle") << "angle"
                                        << "-15";
        QTest::newRow("record") << "record"
                                << "193";
        // 10000000 is accepted, while the refusal data shows 10000001 is refused.
        QTest::newRow("the largest count") << "count"
                                           << "10000000";
        // Eighteen digits, a record number still within a signed 64-bit integer.
        QTest::newRow("a record number of 18 digits") << "record"
                                                      << "999999999999999999";
        QTest::newRow("latitude at the pole") << "latitude_wgs84"
                                              << "-90";
        QTest::newRow("longitude") << "longitude_wgs84"
                                   << "-170.2497583";
        QTest::newRow("leap day") << "date"
                                  << "2024-02-29";
        QTest::newRow("track point") << "type"
                                     << "GPS";
        QTest::newRow("deleted") << "type"
                                 << "DEL";
    }

    // The file holds the changed record and a plain one at 10:00:01, so two rows are stored. The
    // changed value is read from the first row in rowid order, and a stored null compares as the
    // text null.
    void goodValuesOfTypedColumnsAreImported()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        ExchangeFixture f;
        const StoreValue<int> stored = f.importer.importCSV(
            f.write("good.csv", ObservationSchema::csvHeaders().join(',').toUtf8() + "\n" +
                                    recordWith(column, value) + record("10:00:01")),
            f.dir.filePath("backup"));
        QVERIFY2(stored.ok(), qPrintable(stored.error()));
        QCOMPARE(stored.value(), 2);
        const QVariant got = f.table().first().at(ObservationSchema::columnNames().indexOf(column));
        QCOMPARE(got.isNull() ? QString("null") : got.toString(), value);
        // Three backup files are expected, and the second is the observations file, as in an
        // export.
        QCOMPARE(f.importer.backupPaths().size(), 3);
        QVERIFY(f.importer.backupPaths().at(1).startsWith(f.dir.filePath("backup/observations_")));
    }

    // The backup written before the table is cleared holds the rows the table held: the
    // same file an export of that moment writes.
    void theBackupHoldsTheRowsBeforeTheImport()
    {
        ExchangeFixture f;
        f.insert(sampleRow("09:00:00", "before the import"));
        f.insert(sampleRow("09:00:01", "also before"));
        // A separate folder keeps this export apart from the import's backup folder, so only the
        // contents are compared.
        const QString before = f.read(f.exporter.exportCSV(f.dir.filePath("before")).value().at(1));
        QVERIFY(before.contains("before the import"));

        const StoreValue<int> stored = f.importer.importCSV(
            f.write("new.csv", header() + record("10:00:00")), f.dir.filePath("backup"));
        QVERIFY2(stored.ok(), qPrintable(stored.error()));
        // The import replaced both earlier rows with its single record.
        QCOMPARE(f.table().size(), 1);
        // The backup must equal the earlier export byte for byte, so it was written before the
        // table was cleared.
        QCOMPARE(f.read(f.importer.backupPaths().at(1)), before);
    }

    void crLfFileImportsLikeLineFeeds()
    {
        ExchangeFixture f;
        QByteArray content = header() + record("10:00:00") + record("10:00:01");
        // Every LF, including those ending the header and the last record, becomes CRLF.
        content.replace("\n", "\r\n");
        const StoreValue<int> stored = f.importer.importCSV(f.write("crlf.csv", content));
        QVERIFY2(stored.ok(), qPrintable(stored.error()));
        QCOMPARE(stored.value(), 2);
        // The second record parsed with its time intact, so CRLF ended each record as LF does.
        QCOMPARE(f.table().at(1).at(ObservationSchema::columnNames().indexOf("time")).toString(),
                 QString("10:00:01"));
    }

    // Records of one date, time and type are never merged into one row: sightings are all kept,
    // the later ones at the next free second as keyed entry keeps them; a copy of a record is
    // stored once. The count reported is the count of rows stored, the rows read back by
    // Python's sqlite3 module and from an export by its csv module.
    void recordsSharingTheirKeyAreNeverMerged_data()
    {
        // content is the file, rows are the expected stored rows in storedByPython's format, and
        // notes are the importer's notes, which must also be logged as warnings.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("notes");
        const QString day = "2026-12-16 ";
        // Two USER records share one second with different species. The later one moves to the
        // next second and both are kept.
        QTest::newRow("two observers' sightings of one second")
            << QByteArray(header() + sighting("10:00:00", "USER", "BLKI") +
                          sighting("10:00:00", "USER", "TBMU"))
            << QStringList{day + "10:00:00 USER BLKI", day + "10:00:01 USER TBMU"}
            << QStringList{"lines 2 and 3 are USER records of 2026-12-16 10:00:00: line 3 stored "
                           "at 2026-12-16 10:00:01, the next free second"};
        // The next second already holds the NOFU record, so TBMU moves on to 10:00:02. The sorted
        // rows put NOFU before it.
        QTest::newRow("the next second held by a later record")
            << QByteArray(header() + sighting("10:00:00", "USER", "BLKI") +
                          sighting("10:00:00", "USER", "TBMU") +
                          sighting("10:00:01", "USER", "NOFU"))
            << QStringList{day + "10:00:00 USER BLKI", day + "10:00:01 USER NOFU",
                           day + "10:00:02 USER TBMU"}
            << QStringList{"lines 2 and 3 are USER records of 2026-12-16 10:00:00: line 3 stored "
                           "at 2026-12-16 10:00:02, the next free second"};
        // A sighting at 23:59:59 that must move rolls over to midnight at the start of the next
        // date.
        QTest::newRow("the last second of the day")
            << QByteArray(header() + sighting("23:59:59", "USER", "BLKI") +
                          sighting("23:59:59", "USER", "TBMU"))
            << QStringList{day + "23:59:59 USER BLKI", "2026-12-17 00:00:00 USER TBMU"}
            << QStringList{"lines 2 and 3 are USER records of 2026-12-16 23:59:59: line 3 stored "
                           "at 2026-12-17 00:00:00, the next free second"};
        // A record identical in every field to an earlier one is stored once, and the note names
        // both lines.
        QTest::newRow("a copy of a row")
            << QByteArray(header() + record("10:00:00") + record("10:00:01") + record("10:00:00"))
            << QStringList{day + "10:00:00 USER BLKI", day + "10:00:01 USER BLKI"}
            << QStringList{"line 4 is a copy of line 2, every field the same: stored once"};
        // Identical track points are also stored once; an identical copy is not a conflict.
        QTest::newRow("a copy of a track point")
            << QByteArray(header() + sighting("10:00:00", "GPS", "null") +
                          sighting("10:00:00", "GPS", "null"))
            << QStringList{day + "10:00:00 GPS null"}
            << QStringList{"line 3 is a copy of line 2, every field the same: stored once"};
        // The copy and the moved sighting are handled together. Each gets its own note, in line
        // order.
        QTest::newRow("a sighting, its copy and another observer's")
            << QByteArray(header() + sighting("10:00:00", "USER", "BLKI") +
                          sighting("10:00:00", "USER", "TBMU") +
                          sighting("10:00:00", "USER", "BLKI"))
            << QStringList{day + "10:00:00 USER BLKI", day + "10:00:01 USER TBMU"}
            << QStringList{"lines 2 and 3 are USER records of 2026-12-16 10:00:00: line 3 stored "
                           "at 2026-12-16 10:00:01, the next free second",
                           "line 4 is a copy of line 2, every field the same: stored once"};
        // Different types share one second freely and give no notes. The sort puts DEL, GPS, USER.
        QTest::newRow("a sighting and a track point of one second")
            << QByteArray(header() + sighting("10:00:00", "GPS", "null") +
                          sighting("10:00:00", "USER", "BLKI") +
                          sighting("10:00:00", "DEL", "TBMU"))
            << QStringList{day + "10:00:00 DEL TBMU", day + "10:00:00 GPS null",
                           day + "10:00:00 USER BLKI"}
            << QStringList();
    }

    void recordsSharingTheirKeyAreNeverMerged()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, notes);
        if (QStandardPaths::findExecutable("python3").isEmpty()) {
            QSKIP("python3 is not installed");
        }
        ExchangeFixture f;
        const StoreValue<int> stored =
            f.importer.importCSV(f.write("shared.csv", content), f.dir.filePath("backup"));
        QVERIFY2(stored.ok(), qPrintable(stored.error()));
        QCOMPARE(stored.value(), rows.size());
        // The database file is read by Python, not through the fixture's connection.
        QCOMPARE(storedByPython(f.connection.filePath()), rows);
        QCOMPARE(f.importer.notes(), notes);
        QCOMPARE(f.guard.messages("WARNING"), notes);
        // The table as stored must export to the same rows, read by Python's csv module.
        const StoreValue<QStringList> exported = f.exporter.exportCSV(f.dir.filePath("after"));
        QVERIFY(exported.ok());
        QCOMPARE(exportedByPython(exported.value().at(1)), rows);
    }

    // Files that replace nothing: the table, the record number and the export folder
    // stay as they were.
    void badFilesChangeNothing_data()
    {
        // reason is the text the single logged error must contain.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("header only") << header() << "holds no observations";
        QTest::newRow("empty") << QByteArray() << "holds no observations";
        QTest::newRow("not UTF-8")
            << QByteArray(header() + "\xff\xfe\x00 bad\n") << "is not UTF-8 text";
        QTest::newRow("separated by semicolons")
            << QByteArray(header() + record("10:00:00") + record("10:00:01")).replace(',', ';')
            << "error in importCSV: line 1: 1 fields, 40 expected in the observations header";
        QTest::newRow("first record of 3 fields")
            << QByteArray(header() + "only,three,fields\n" + record("10:00:01"))
            << "error in importCSV: line 2: 3 fields, 40 expected";
        QTest::newRow("first record not closed")
            << QByteArray(header() + "\"never closed,\n")
            << "error in importCSV: line 2: a quoted field is not closed";
        // Species is the 20th header name counting from 1, and the message names the field found
        // there.
        QTest::newRow("another header")
            << QByteArray(header().replace("Species", "Taxon") + record("10:00:00"))
            << "error in importCSV: line 1: header field 20 is \"Taxon\", \"Species\" expected";
        QTest::newRow("the log file chosen by mistake")
            << QByteArray("ts,level,message\n2024-05-01T14:15:09,DEBUG,writing log to: x\n")
            << "error in importCSV: line 1: 3 fields, 40 expected in the observations header";
        // The bad record sits among 192 good ones, so nothing may be stored even though the error
        // is found partway through the file.
        QTest::newRow("line 50 of 193 with 39 fields")
            << cruiseWithBadLine(50, record("11:00:00", "USER", 39))
            << "error in importCSV: line 50: 39 fields, 40 expected";
        QTest::newRow("last line not closed")
            << cruiseWithBadLine(194, "\"never closed,\n")
            << "error in importCSV: line 194: a quoted field is not closed";
        QTest::newRow("count not a whole number")
            << cruiseWithBadLine(50, recordWith("count", "3.5"))
            << "error in importCSV: line 50: Count is \"3.5\", a whole number or null expected";
        QTest::newRow("count as words")
            << cruiseWithBadLine(120, recordWith("count", "many"))
            << "error in importCSV: line 120: Count is \"many\", a whole number or null expected";
        // 3000000000 is over the count limit and also beyond a 32-bit int. The message names the
        // record number 193 taken from that record and gives the count unquoted, because it is a
        // number.
        QTest::newRow("count over the largest")
            << cruiseWithBadLine(50, recordWith({{"count", "3000000000"}, {"record", "193"}}))
            << "error in importCSV: line 50: record 193: Count is 3000000000, at most 10000000";
        // With the record column left null, the message says the record has no number.
        QTest::newRow("count over the largest without a record number")
            << cruiseWithBadLine(50, recordWith("count", "10000001"))
            << "error in importCSV: line 50: a record without a number: Count is 10000001, at "
               "most 10000000";
        // The 30th of February does not exist, so a well-formed yyyy-MM-dd string is still
        // refused.
        QTest::newRow("no such date")
            << cruiseWithBadLine(50, recordWith("date", "2026-02-30"))
            << "error in importCSV: line 50: Date is \"2026-02-30\", a date as yyyy-MM-dd "
               "expected";
        QTest::newRow("date in another order")
            << cruiseWithBadLine(50, recordWith("date", "16.12.2026"))
            << "error in importCSV: line 50: Date is \"16.12.2026\", a date as yyyy-MM-dd "
               "expected";
        QTest::newRow("time without seconds")
            << cruiseWithBadLine(50, recordWith("time", "10:00"))
            << "error in importCSV: line 50: Time is \"10:00\", a time as HH:mm:ss expected";
        QTest::newRow("unknown record type")
            << cruiseWithBadLine(50, recordWith("type", "XYZ"))
            << "error in importCSV: line 50: Type is \"XYZ\", USER, GPS or DEL expected";
        QTest::newRow("latitude out of range")
            << cruiseWithBadLine(50, recordWith("latitude_wgs84", "91.5"))
            << "error in importCSV: line 50: Latitude is \"91.5\", a number from -90 to 90 or "
               "null expected";
        // Unlike sightings, two GPS records of one second that differ (BLKI against null species)
        // are refused instead of moved.
        QTest::newRow("two track points of one second")
            << QByteArray(header() + record("10:00:00") + recordWith("type", "GPS") +
                          recordWith("type", "GPS").replace("BLKI", "null"))
            << "error in importCSV: lines 3 and 4 are GPS records of 2026-12-16 10:00:00 with "
               "other values; a second holds one GPS record";
        QTest::newRow("two deleted rows of one second, far apart")
            << cruiseWithBadLine(180, sighting("10:00:55", "DEL", "TBMU"))
                   .replace(sighting("10:00:50", "USER", "BLKI"),
                            sighting("10:00:55", "DEL", "BLKI"))
            << "error in importCSV: lines 50 and 180 are DEL records of 2026-12-16 10:00:55 with "
               "other values; a second holds one DEL record";
        QTest::newRow("longitude not a number")
            << cruiseWithBadLine(50, recordWith("longitude_wgs84", "170W"))
            << "error in importCSV: line 50: Longitude is \"170W\", a number from -180 to 180 or "
               "null expected";
    }

    void badFilesChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        ExchangeFixture f;
        // As in the program: clearing the observations starts the record numbers again.
        QObject::connect(&f.database, &ObservationDatabase::dataCleared, &f.settings,
                         [&f] { f.settings.setRecord(0); });
        // A nonzero record number would drop to 0 if the import cleared the table, which the check
        // below would catch.
        f.settings.setRecord(12);
        f.insert(sampleRow("09:00:00", "kept"));
        const QList<QVariantList> before = f.table();
        // Entries logged before the import are skipped, so only those from the import are counted.
        const qsizetype earlier = f.guard.entries().size();
        f.guard.expectError("error in importCSV: ");
        const StoreValue<int> stored = f.importer.importCSV(f.write("bad.csv", content));
        QVERIFY(!stored.ok());
        // One entry, the refusal: no backup was begun.
        const QList<QPair<QString, QString>> logged = f.guard.entries().mid(earlier);
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.first().first, QString("ERROR"));
        QVERIFY2(logged.first().second.contains(reason), qPrintable(logged.first().second));
        // The sighting inserted before the import is still the only row.
        QCOMPARE(f.table(), before);
        QCOMPARE(f.settings.record(), 12);
        // The fixture's export folder was never used, so any backup would have created it.
        QVERIFY(!QDir(f.dir.filePath("export")).exists());
        QVERIFY(f.importer.backupPaths().isEmpty());
    }

    // The backup goes under a plain file, so its export fails. Both the exporter's error and the
    // importer's refusal are expected, and the earlier row must remain.
    void failedBackupLeavesTheTableUntouched()
    {
        ExchangeFixture f;
        f.insert(sampleRow("09:00:00", "kept"));
        f.write("blocker", "a file where the folder should be");
        f.guard.expectError("error in exportCSV: ");
        f.guard.expectError("error in importCSV: the backup export failed");
        const QString path = f.write("cruise.csv", header() + record("10:00:00"));
        QVERIFY(!f.importer.importCSV(path, f.dir.filePath("blocker/sub")).ok());
        QCOMPARE(f.table().size(), 1);
    }

    void aLongSingleLineIsRefusedWithoutHarm()
    {
        ExchangeFixture f;
        // 50 × 1024 × 1024 = 52,428,800 bytes without a comma, read as one field of one record.
        const QByteArray longLine(50 * 1024 * 1024, 'x');
        f.guard.expectError("error in importCSV: line 2: 1 fields, 40 expected");
        const QString path = f.write("long.csv", header() + longLine + "\n");
        QVERIFY(!f.importer.importCSV(path, f.dir.filePath("backup")).ok());
        // Nothing was stored; the table started empty and stays empty.
        QCOMPARE(f.table().size(), 0);
    }
};

// Runs the slots under a QCoreApplication with no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestObservationExchange)
#include "tst_ObservationExchange.moc"
