#include "exchange/effort/EsasLookups.h"
#include "exchange/esas/EsasCampaign.h"
#include "exchange/esas/EsasExporter.h"
#include "LogGuard.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/PlatformPaths.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The distance-sampling table of one morning, written by pelagrin-data and read back by
// Python's csv module and by R's read.csv: its samples are the effort legs the ESAS export
// counts (the effort of each equals the distance of the ESAS positions of the same
// minutes), every leg without a sighting has its row, banded counts stand at their band's
// middle, and what is in no sample is named in the summary.
namespace {

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

Run pelagrinData(const QStringList& arguments)
{
    return run(PELAGRIN_DATA_EXECUTABLE, arguments);
}

// The table as Python's csv module reads it.
struct Table
{
    QStringList header;
    QList<QJsonObject> rows;
};

Table pythonRead(const QString& file)
{
    const Run read = run(QStringLiteral("python3"), {QStringLiteral(PELAGRIN_OUTPUT_READER),
                                                     QStringLiteral("distance"), file});
    if (read.code != 0) {
        qWarning() << "read_output.py" << file << read.err;
    }
    const QJsonObject table = QJsonDocument::fromJson(read.out.toUtf8()).object();
    Table t;
    for (const QJsonValue& name : table["header"].toArray()) {
        t.header << name.toString();
    }
    for (const QJsonValue& row : table["rows"].toArray()) {
        t.rows << row.toObject();
    }
    return t;
}

// What R's read.csv makes of the table, one line per figure.
QStringList rRead(const QString& file)
{
    const QString script = QStringLiteral(R"(
d <- read.csv(commandArgs(TRUE)[1], stringsAsFactors = FALSE)
cat(paste(names(d), collapse = ","), "\n")
cat(nrow(d), "\n")
cat(sum(is.na(d$size)), "\n")
cat(sum(d$size, na.rm = TRUE), "\n")
cat(sprintf("%.6f", sum(tapply(d$Effort, d$Sample.Label, function(x) x[1]))), "\n")
cat(class(d$flying), sum(d$flying, na.rm = TRUE), "\n")
banded <- !is.na(d$distbegin) & !is.na(d$distend)
cat(all(d$distance[banded] == (d$distbegin[banded] + d$distend[banded]) / 2), "\n")
cat(sum(d$distance, na.rm = TRUE), "\n")
cat(length(unique(d$object[!is.na(d$object)])), "\n")
)");
    const Run read = run(QStringLiteral("Rscript"), {QStringLiteral("-e"), script, file});
    if (read.code != 0) {
        qWarning() << "Rscript" << read.err;
    }
    QStringList lines;
    for (const QString& line : read.out.split('\n', Qt::SkipEmptyParts)) {
        lines << line.trimmed();
    }
    return lines;
}

// A row of the morning: local time at UTC-8 on 10 July 2026.
ObservationRow rowAt(const QString& localTime, const QString& type, const QString& transect,
                     bool on)
{
    ObservationRow row;
    row.set("date", "2026-07-10");
    row.set("time", localTime);
    row.set("gps_time", "2026-07-10T" + localTime + "-0800");
    row.set("type", type);
    row.set("trip_id", "TR26");
    row.set("on_off_transect", on ? "ON" : "OFF");
    row.set("transect", transect);
    row.set("tx_width", "300");
    row.set("port_observer", "KJK");
    row.set("beaufort", "3");
    return row;
}

struct Sighting
{
    const char* time;
    const char* transect;
    bool on;
    const char* species;
    int count;
    const char* bin;
    const char* behaviour;
    const char* distance; // keyed metres, or empty
    const char* angle;
    bool positioned;
};

// The morning's sightings (see the class comment).
const Sighting sightings[] = {
    {"08:02:10", "T1", true, "NOFU", 3, "1", "Sitting", "", "", true},
    {"08:03:00", "T1", true, "NOFU", 9, "1", "Sitting", "", "", false}, // no position
    {"08:07:20", "T1", true, "BLKI", 2, "3", "Flying", "", "", true},
    {"08:12:00", "T1", true, "NOFU", 1, "2", "Sitting", "120", "30", true}, // keyed: 60 m off
    {"08:19:50", "T1", true, "COMU", 4, "2", "Sitting", "", "", true},      // after the last fix
    {"08:22:00", "T1", false, "NOFU", 7, "1", "Sitting", "", "", true},     // off effort
    {"08:27:00", "T2", true, "NOFU", 5, "4", "Sitting", "", "", true},
    {"08:30:10", "T2", false, "NOFU", 2, "OFF-TX", "Sitting", "", "", true}, // outside the strip
    {"08:37:00", "T2", true, "NOFU", 6, "1", "Sitting", "", "", true},       // in the GPS outage
};

const QString geojsonFolder = QStringLiteral(PELAGRIN_SOURCE_DIR "/tests/data/geojson/");

const QString legA = QStringLiteral("T1 2026-07-10T16:00:00Z");
const QString legB = QStringLiteral("T2 2026-07-10T16:25:00Z");
const QString legC = QStringLiteral("T2 2026-07-10T16:40:00Z");

QString text(const QJsonObject& row, const char* column)
{
    return row[QLatin1String(column)].toString();
}

// A row in short: sample, species, size, distance, distbegin, distend, flying.
QString brief(const QJsonObject& row)
{
    QStringList fields;
    for (const char* column :
         {"Sample.Label", "species", "size", "distance", "distbegin", "distend", "flying"}) {
        fields << text(row, column);
    }
    return fields.join('|');
}

QByteArray digestOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

} // namespace

// The morning (local times at UTC-8): transect T1 on effort 08:00:00-08:19:30 (a fix every
// 30 s), off effort 08:20-08:24:30, T2 on effort 08:25:00-08:34:30, a GPS outage, T2 again
// 08:40:00-08:49:30 without a sighting: three legs, each filling whole five-minute bins.
class TestDistanceTable : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_database;
    // The ESAS positions of the morning: UTC start of the bin -> km sailed on effort.
    QMap<QDateTime, double> m_esasKm;

    void storeMorning()
    {
        DatabaseConnection connection(m_dir.filePath(QStringLiteral("storage")));
        DiagnosticLog log(connection);
        LogGuard guard(log);
        ObservationDatabase database(connection, log);
        QVERIFY(database.dbInit().ok());
        double latitude = 57.0;
        const auto fixes = [&](const QTime& from, const QTime& to, const QString& transect,
                               bool on) {
            for (QTime t = from; t <= to; t = t.addSecs(30)) {
                ObservationRow row = rowAt(t.toString("HH:mm:ss"), "GPS", transect, on);
                row.set("latitude_wgs84", latitude);
                row.set("longitude_wgs84", -170.0);
                QVERIFY(database.insertTrackPoint(row).ok());
                latitude += 0.005;
            }
        };
        fixes(QTime(8, 0), QTime(8, 19, 30), "T1", true);
        fixes(QTime(8, 20), QTime(8, 24, 30), "T1", false);
        fixes(QTime(8, 25), QTime(8, 34, 30), "T2", true);
        latitude += 0.05; // the ship sails on through the outage
        fixes(QTime(8, 40), QTime(8, 49, 30), "T2", true);
        int record = 100;
        for (const Sighting& s : sightings) {
            ObservationRow row = rowAt(s.time, "USER", s.transect, s.on);
            row.set("record", ++record);
            row.set("species", s.species);
            row.set("count", s.count);
            row.set("bin", s.bin);
            row.set("behavior", s.behaviour);
            if (*s.distance) {
                row.set("distance", s.distance);
                row.set("angle", s.angle);
            }
            if (s.positioned) {
                row.set("latitude_wgs84", 57.1);
                row.set("longitude_wgs84", -170.0);
            }
            QVERIFY(database.insertObservation(row).ok());
        }
        m_database = connection.filePath();
    }

    // The ESAS file of the same database, by the export's own code: its positions' km.
    void readEsas()
    {
        QString error;
        const std::optional<EsasCampaign> campaign = EsasCampaign::fromJson(
            R"({"dataRightsHolder": "1234", "country": "US", "campaignId": "corvane:TEST",
                "platformSide": "both", "platformHeight": 12, "samplingMethod": "1",
                "targetTaxa": "1", "useOfBinoculars": "1"})",
            &error);
        QVERIFY2(campaign, qPrintable(error));
        const QString path = m_dir.filePath(QStringLiteral("morning.esas.txt"));
        EsasExporter::Summary summary;
        QVERIFY(EsasExporter(*campaign, EsasLookups()).write(m_database, path, &summary).ok());
        QVERIFY2(
            summary.problems.isEmpty(),
            qPrintable(summary.problems.isEmpty() ? QString() : summary.problems.first().text));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            const QStringList f = line.split('\t');
            if (f.first() == QLatin1String("EP")) {
                m_esasKm.insert(
                    QDateTime(QDate(2026, 7, 10), QTime::fromString(f.at(3), "HH:mm:ss"), Qt::UTC),
                    f.at(6).toDouble());
            }
        }
        QVERIFY(!m_esasKm.isEmpty());
    }

    // The table of these arguments (beside --db and --out), written and read by Python.
    Table tableOf(const QStringList& arguments, const QString& name, Run* written = nullptr)
    {
        const QString out = m_dir.filePath(name);
        const Run exported =
            pelagrinData(QStringList{"distance", "--db", m_database, "--out", out} + arguments);
        if (written) {
            *written = exported;
        }
        if (exported.code != 0) {
            qWarning() << exported.err;
            return {};
        }
        return pythonRead(out);
    }

private slots:
    void initTestCase()
    {
        for (const char* tool : {"python3", "Rscript"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
            }
        }
        QVERIFY(m_dir.isValid());
        // The species validation list of the configuration pelagrin-data reads.
        const QString config = PlatformPaths::defaultPath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(config));
        QFile list(QDir(config).filePath(QStringLiteral("speciesValidationList.json")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(R"(["NOFU", "BLKI", "COMU", "RAZO"])");
        list.close();
        storeMorning();
        readEsas();
    }

    // Every species: each sighting in the leg it falls in, at its distance, the leg without
    // one as a row of its own; the rest named as left out.
    void everySpecies()
    {
        Run written;
        const QByteArray before = digestOf(m_database);
        const Table table = tableOf({}, QStringLiteral("every.csv"), &written);
        QCOMPARE(written.code, 0);
        QCOMPARE(digestOf(m_database), before); // only read
        QCOMPARE(table.header,
                 QStringList({"Region.Label", "Area", "Sample.Label", "Effort", "distance", "size",
                              "object", "distbegin", "distend", "species", "beaufort", "flying"}));
        QStringList rows;
        QStringList objects;
        for (const QJsonObject& row : table.rows) {
            rows << brief(row);
            QCOMPARE(text(row, "Region.Label"), QStringLiteral("TR26")); // the trip
            QCOMPARE(text(row, "Area"), QString());
            QCOMPARE(text(row, "beaufort"), QStringLiteral("3"));
            if (!text(row, "object").isEmpty()) {
                objects << text(row, "object");
            }
        }
        QCOMPARE(rows, QStringList({
                           legA + "|NOFU|3|25|0|50|FALSE",
                           legA + "|BLKI|2|150|100|200|TRUE",
                           legA + "|NOFU|1|60|||FALSE", // keyed 120 m at 30 degrees
                           legA + "|COMU|4|75|50|100|FALSE",
                           legB + "|NOFU|5|250|200|300|FALSE",
                           legB + "|NOFU|2||300||FALSE", // beyond the strip: an open band
                           legC + "||||||",
                       }));
        QCOMPARE(objects.size(), 6);
        QCOMPARE(QSet<QString>(objects.begin(), objects.end()).size(), 6);
        QVERIFY2(written.out.contains("left out: 1 sightings off effort, 1 without a position, "
                                      "1 outside every effort leg"),
                 qPrintable(written.out));
        QVERIFY2(written.out.contains("outside every effort leg: record 109 (2026-07-10 08:37:00)"),
                 qPrintable(written.out));
    }

    // The effort of each sample is the distance of the ESAS positions of its minutes, and
    // the samples add up to all of them.
    void effortIsTheEsasDistance()
    {
        const Table table = tableOf({}, QStringLiteral("effort.csv"));
        QMap<QString, double> effort;
        for (const QJsonObject& row : table.rows) {
            effort.insert(text(row, "Sample.Label"), text(row, "Effort").toDouble());
        }
        QCOMPARE(effort.keys(), QStringList({legA, legB, legC}));
        const QMap<QString, std::pair<QTime, QTime>> minutes{
            {legA, {QTime(16, 0), QTime(16, 20)}},
            {legB, {QTime(16, 25), QTime(16, 35)}},
            {legC, {QTime(16, 40), QTime(16, 50)}}};
        double total = 0;
        double esasTotal = 0;
        for (auto it = minutes.begin(); it != minutes.end(); ++it) {
            double esas = 0;
            int bins = 0;
            for (auto bin = m_esasKm.begin(); bin != m_esasKm.end(); ++bin) {
                if (bin.key().time() >= it->first && bin.key().time() < it->second) {
                    esas += bin.value();
                    ++bins;
                }
            }
            QVERIFY(esas > 1); // each leg sails kilometres
            // The ESAS file rounds each bin to metres.
            QVERIFY2(qAbs(effort[it.key()] - esas) <= 0.0005 * bins,
                     qPrintable(it.key() + ": " + QString::number(effort[it.key()], 'f', 6) +
                                " != " + QString::number(esas, 'f', 6)));
            total += effort[it.key()];
        }
        for (const double km : m_esasKm) {
            esasTotal += km;
        }
        QVERIFY(qAbs(total - esasTotal) <= 0.0005 * m_esasKm.size());
    }

    // R reads the same table: the column names kept, the zero row's size missing, the
    // flying flags logical, every banded distance its band's middle.
    void readByR()
    {
        const QString out = m_dir.filePath(QStringLiteral("r.csv"));
        QCOMPARE(pelagrinData({"distance", "--db", m_database, "--out", out}).code, 0);
        double effort = 0;
        QSet<QString> seen;
        for (const QJsonObject& row : pythonRead(out).rows) {
            if (!seen.contains(text(row, "Sample.Label"))) {
                seen.insert(text(row, "Sample.Label"));
                effort += text(row, "Effort").toDouble();
            }
        }
        QCOMPARE(rRead(out),
                 QStringList({"Region.Label,Area,Sample.Label,Effort,distance,size,object,"
                              "distbegin,distend,species,beaufort,flying",
                              "7", "1", "17", QString::number(effort, 'f', 6), "logical 1", "TRUE",
                              "560", "6"}));
    }

    void speciesChosen_data()
    {
        QTest::addColumn<QString>("species");
        QTest::addColumn<QStringList>("rows"); // sample|species
        QTest::newRow("one") << "NOFU"
                             << QStringList{legA + "|NOFU", legA + "|NOFU", legB + "|NOFU",
                                            legB + "|NOFU", legC + "|"};
        QTest::newRow("two, any case")
            << "blki, Comu" << QStringList{legA + "|BLKI", legA + "|COMU", legB + "|", legC + "|"};
        QTest::newRow("in the list, never seen")
            << "RAZO" << QStringList{legA + "|", legB + "|", legC + "|"};
    }

    // Only the species chosen; every leg without one of them has its row.
    void speciesChosen()
    {
        QFETCH(QString, species);
        QFETCH(QStringList, rows);
        const Table table =
            tableOf({"--species", species}, QStringLiteral("species-%1.csv").arg(qHash(species)));
        QStringList read;
        for (const QJsonObject& row : table.rows) {
            read << text(row, "Sample.Label") + "|" + text(row, "species");
        }
        QCOMPARE(read, rows);
    }

    void surveyArea_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("squareKm"); // 0: as GDAL measures it
        QTest::newRow("a sea with an edge on 180") << geojsonFolder + "Chukchi_Sea_NSIDC.geojson"
                                                   << "Chukchi_Sea_NSIDC"
                                                   << "Chukchi Sea NSIDC" << 0.0;
        // GDAL's SQLite dialect measures this one's outer ring 0.5 % too large; the closed
        // form of a cell of the ellipsoid between two meridians and two parallels gives
        // 12308.464 - 4431.082 km² (the northern edge, a geodesic, adds some 0.3 km²).
        QTest::newRow("a polygon with a hole") << geojsonFolder + "A.3_polygon_with_holes.geojson"
                                               << "A.3_polygon_with_holes"
                                               << "A.3_polygon_with_holes" << 7877.382;
        QTest::newRow("two parts either side of 180")
            << geojsonFolder + "s3.1.9_antimeridian_multipolygon.geojson"
            << "s3.1.9_antimeridian_multipolygon"
            << "s3.1.9_antimeridian_multipolygon" << 0.0;
    }

    // The area's name on every row and its area on the ellipsoid, as GDAL's SQLite dialect
    // measures it.
    void surveyArea()
    {
        QFETCH(QString, file);
        QFETCH(QString, layer);
        QFETCH(QString, name);
        QFETCH(double, squareKm);
        if (squareKm == 0) {
            if (QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty()) {
                QSKIP("GDAL's ogrinfo is not installed");
            }
            const Run measured =
                run(QStringLiteral("ogrinfo"),
                    {"-ro", "-q", "-dialect", "SQLite", "-sql",
                     "SELECT sum(ST_Area(geometry, 1)) AS a FROM \"" + layer + "\"", file});
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("a \\(Real\\) = ([0-9.e+]+)"))
                    .match(measured.out);
            QVERIFY2(m.hasMatch(), qPrintable(measured.out + measured.err));
            squareKm = m.captured(1).toDouble() / 1e6;
        }
        const Table table =
            tableOf({"--area", file}, QStringLiteral("area-%1.csv").arg(qHash(layer)));
        QCOMPARE(table.rows.size(), 7);
        for (const QJsonObject& row : table.rows) {
            QCOMPARE(text(row, "Region.Label"), name);
            const double area = text(row, "Area").toDouble();
            QVERIFY2(qAbs(area - squareKm) <= 1e-4 * squareKm,
                     qPrintable(QString::number(area) + " != " + QString::number(squareKm)));
        }
    }

    void refused_data()
    {
        QTest::addColumn<QString>("database"); // "" for the morning's
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown species")
            << "" << QStringList{"--species", "NOFU,NOFO"}
            << "pelagrin-data: unknown species code NOFO: in neither the species list nor the "
               "data";
        QTest::newRow("a text file")
            << "notes.txt" << QStringList() << "is not a Pelagrin database: not an SQLite database";
        QTest::newRow("another SQLite database") << "other.sqlite" << QStringList()
                                                 << "is not a Pelagrin database: it has no "
                                                    "observations table";
        QTest::newRow("a date") << "" << QStringList{"--from", "10 July"}
                                << "pelagrin-data: dates are written YYYY-MM-DD";
        QTest::newRow("no polygon")
            << "" << QStringList{"--area", geojsonFolder + "Bering_Strait_Ship_Track.geojson"}
            << "no Polygon or MultiPolygon to take an area from";
    }

    // One line on standard error, exit status 1, no table, and the database as it was.
    void refused()
    {
        QFETCH(QString, database);
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QString file = m_database;
        if (database == QLatin1String("notes.txt")) {
            file = m_dir.filePath(database);
            QFile notes(file);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write(
                QByteArray("not a database, but long enough to look like a header\n").repeated(20));
        } else if (database == QLatin1String("other.sqlite")) {
            file = m_dir.filePath(database);
            QVERIFY(run("python3", {"-c",
                                    "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                                    "c.execute('CREATE TABLE birds (name TEXT)'); c.commit()",
                                    file})
                        .code == 0);
        }
        const QByteArray before = digestOf(file);
        const QString out = m_dir.filePath(QStringLiteral("refused.csv"));
        const Run refused =
            pelagrinData(QStringList{"distance", "--db", file, "--out", out} + arguments);
        QCOMPARE(refused.code, 1);
        QCOMPARE(refused.err.count('\n'), 1);
        QVERIFY2(refused.err.contains(message), qPrintable(refused.err));
        QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(digestOf(file), before);
    }

    // Dates choose the rows by their local date; a table of no day holds its header alone.
    void dates()
    {
        const Table same =
            tableOf({"--from", "2026-07-10", "--to", "2026-07-10"}, QStringLiteral("same-day.csv"));
        QCOMPARE(same.rows.size(), 7);
        const Table none = tableOf({"--from", "2026-07-11"}, QStringLiteral("next-day.csv"));
        QCOMPARE(none.header.size(), 12);
        QCOMPARE(none.rows.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDistanceTable)
#include "tst_DistanceTable.moc"
