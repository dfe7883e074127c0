/*
 * Exports small survey databases with GisExporter and reads the results back through GDAL's
 * ogrinfo and ogr2ogr, run as separate processes. The checks cover layers, fields, geometry,
 * spatial reference and distances as those tools print them. Each test builds rows with the
 * helpers below, stores them in a fresh database in a temporary directory, exports them and parses
 * the tools' text output with regular expressions. All rows are stamped at moments counted from t0
 * in UTC, with a local clock nine hours behind. The whole class is skipped when ogrinfo cannot be
 * found.
 */
#include "exchange/esas/EsasExporter.h"
#include "exchange/gis/GisExporter.h"
#include "LogGuard.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationSchema.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The GIS export read back with GDAL's own command-line tools, as a user's GIS would.
namespace {

// A row stored as the program stores it at a UTC moment, the clock at UTC-9.
ObservationRow rowAtUtc(const QDateTime& utc, const QString& type)
{
    // Local clock time is UTC less nine hours, so t0 plus 150 s becomes 15:02:30 on the day before
    // t0, the values the hand-written row test reads back.
    const QDateTime local = utc.addSecs(-9 * 3600);
    ObservationRow row;
    row.set("date", local.date().toString(Qt::ISODate));
    row.set("time", local.time().toString("HH:mm:ss"));
    // The GPS timestamp carries its -0900 offset, which GDAL later prints as "-09" on the DateTime
    // field.
    row.set("gps_time", local.toString("yyyy-MM-ddTHH:mm:ss") + "-0900");
    row.set("type", type);
    row.set("on_off_transect", "ON");
    row.set("transect", "T1");
    row.set("tx_width", "300");
    row.set("port_observer", "KJK");
    row.set("beaufort", "3");
    return row;
}

ObservationRow fixAt(const QDateTime& utc, double latitude, double longitude, bool on = true)
{
    ObservationRow row = rowAtUtc(utc, "GPS");
    // Only the effort flag differs from the rowAtUtc default; false marks the position off
    // transect.
    row.set("on_off_transect", on ? "ON" : "OFF");
    row.set("latitude_wgs84", latitude);
    row.set("longitude_wgs84", longitude);
    return row;
}

ObservationRow sightingAt(const QDateTime& utc, double latitude, double longitude, int record)
{
    // A USER row with a record number, a fixed species, a count of 3 and a position; angle and
    // distance are left for the caller to set.
    ObservationRow row = rowAtUtc(utc, "USER");
    row.set("record", record);
    row.set("species", "NOFU");
    row.set("count", 3);
    row.set("bin", "1");
    row.set("latitude_wgs84", latitude);
    row.set("longitude_wgs84", longitude);
    return row;
}

// Every moment in these tests is an offset in seconds from this UTC instant.
const QDateTime t0(QDate(2026, 7, 11), QTime(0, 0), Qt::UTC);

// Fixes a minute apart heading north along 170 W from 57 N, 0.01 degrees a minute.
QList<ObservationRow> northwards(int minutes)
{
    QList<ObservationRow> rows;
    for (int minute = 0; minute < minutes; ++minute) {
        // 0.01 degrees of latitude a minute is the leg the effort tests measure, about 1.11 km.
        rows << fixAt(t0.addSecs(60 * minute), 57.0 + 0.01 * minute, -170.0);
    }
    return rows;
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // findExecutable gives an empty path when the tool is absent; the process then prints nothing
    // and the checks fail on empty text.
    process.start(QStandardPaths::findExecutable(program), arguments);
    // Waits at most a minute. Both streams are joined so that GDAL's error text appears in the
    // strings the assertions print.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// The layers of a file as ogrinfo -so lists them: name -> "geometry, count".
QMap<QString, QString> layersOf(const QString& file)
{
    // -so prints a summary per layer, -al takes all layers and -ro opens the file read-only.
    const QString info = run("ogrinfo", {"-so", "-al", "-ro", file});
    QMap<QString, QString> layers;
    // The lazy group skips the lines between a layer's name and its Geometry line without running
    // into the next layer, giving for example "Point, 2" for observations.
    const QRegularExpression layer(
        "Layer name: (\\S+)\\n(?:.*\\n)*?Geometry: ([^\\n]+)\\nFeature Count: (\\d+)");
    for (auto match = layer.globalMatch(info); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        // A QMap keeps the layers sorted by name, which everyFormatReadsBack relies on when it
        // compares the key list.
        layers[m.captured(1)] = m.captured(2) + ", " + m.captured(3);
    }
    return layers;
}

// One SQL answer of ogrinfo over a file, as the lines it prints for its one feature.
QString sqlOf(const QString& file, const QString& sql)
{
    // The SQLite dialect lets AsText, SUM and round run over any format; -q drops the layer
    // summary so mainly the answer's fields remain.
    return run("ogrinfo", {"-ro", "-q", "-dialect", "SQLite", "-sql", sql, file});
}

} // namespace

class TestGisExporter : public QObject
{
    Q_OBJECT

    // The database file of these rows.
    static QString store(QTemporaryDir& dir, const QList<ObservationRow>& rows)
    {
        // The database lives inside the temporary directory and is removed with it.
        DatabaseConnection connection(dir.filePath("storage"));
        DiagnosticLog log(connection);
        LogGuard guard(log);
        ObservationDatabase database(connection, log);
        // dbInit runs before any insert so that the observations table exists.
        database.dbInit();
        for (const ObservationRow& row : rows) {
            // A row that fails to store only raises a warning; a test notices it later as a
            // missing feature.
            if (!database.insertObservation(row).ok()) {
                qWarning() << "not stored";
            }
        }
        // Returns the database file's path, which the exporters then open by themselves.
        return connection.filePath();
    }

    static GisExporter::Summary exported(const QString& database, const QString& out,
                                         const QString& format = "GPKG")
    {
        GisExporter::Options options;
        // The format must be a name GisFormat knows, because the result is dereferenced without a
        // check.
        options.format = *GisFormat::named(format);
        GisExporter::Summary summary;
        const StoreResult written = GisExporter(options).write(database, out, &summary);
        // A failed write only raises a warning and the summary is returned as it stands; the test
        // that expects a failure calls write itself.
        if (!written.ok()) {
            qWarning() << written.error();
        }
        return summary;
    }

private slots:
    void initTestCase()
    {
        // Skipping in initTestCase skips every test of the class, since all of them read the
        // export with GDAL.
        if (QStandardPaths::findExecutable("ogrinfo").isEmpty()) {
            QSKIP("GDAL's ogrinfo is not installed (gdal-bin)");
        }
    }

    // Layers, geometry types and counts as GDAL reads them, and a row's values field by
    // field, typed: whole numbers, reals, text, date, time and the timestamp with its offset.
    void layersAndAHandWrittenRow()
    {
        QTemporaryDir dir;
        // Ten positions heading north, then two USER rows at 150 s and 400 s. Only the first gets
        // an angle, a distance, a comment with quotes and a newline, and numeric user text.
        QList<ObservationRow> rows = northwards(10);
        ObservationRow sighting = sightingAt(t0.addSecs(150), 57.025, -170.0, 12);
        sighting.set("angle", 90);
        sighting.set("distance", 1000);
        sighting.set("comments", "rafting, \"many\"\nsecond line");
        sighting.set("user_numeric", "7.5");
        rows << sighting << sightingAt(t0.addSecs(400), 57.07, -170.0, 13);
        const QString out = dir.filePath("day.gpkg");
        const GisExporter::Summary summary = exported(store(dir, rows), out);
        QCOMPARE(summary.files, QStringList{out});

        const QMap<QString, QString> layers = layersOf(out);
        // The two USER rows are the only observations, so GPS rows stay out of this layer. Of the
        // two, only one reaches the sightings layer.
        QCOMPARE(layers.value("observations"), QString("Point, 2"));
        QCOMPARE(layers.value("sightings"), QString("Point, 1"));
        // The ten positions make one multi-line feature in each line layer.
        QCOMPARE(layers.value("track"), QString("Multi Line String, 1"));
        QCOMPARE(layers.value("effort"), QString("Multi Line String, 1"));

        const QString row =
            run("ogrinfo", {"-ro", "-q", "-where", "record = 12", out, "observations"});
        // An angle of 90 from a ship on course 0 makes the whole 1000 m perpendicular. Date and
        // time are local, and user_numeric stays text even though it reads as a number.
        const QStringList expected{"record (Integer64) = 12",
                                   "species (String) = NOFU",
                                   "count (Integer64) = 3",
                                   "angle (Integer64) = 90",
                                   "distance (Integer64) = 1000",
                                   "latitude_wgs84 (Real) = 57.025",
                                   "longitude_wgs84 (Real) = -170",
                                   "date (Date) = 2026/07/10",
                                   "time (String) = 15:02:30", // GeoPackage has no time type
                                   "gps_time (DateTime) = 2026/07/10 15:02:30-09",
                                   "comments (String) = rafting, \"many\"\nsecond line",
                                   "user_numeric (String) = 7.5",
                                   "ship_course_deg (Real) = 0",
                                   "perpendicular_distance_m (Real) = 1000",
                                   "POINT (-170 57.025)"};
        for (const QString& field : expected) {
            // Each field is looked for on its own, so field order and any other fields in the
            // output do not matter.
            QVERIFY2(row.contains(field), qPrintable(field + " not in\n" + row));
        }
    }

    // The fix's quality reaches the layers: each observation's own, and for each track line
    // the worst of its fixes (fewest satellites, highest HDOP, oldest fix). A file written
    // before the quality was stored exports as before, the quality empty.
    void fixQualityOnTheLayers()
    {
        // Runs twice on the same rows: once as stored, and once with the quality columns dropped
        // from the database before the export.
        for (const bool older : {false, true}) {
            QList<ObservationRow> rows = northwards(10);
            for (int i = 0; i < rows.size(); ++i) {
                // Over the ten positions the satellite count cycles through 12, 11 and 10, HDOP
                // rises from 0.8 to 1.7 and age cycles from 0 to 3, so the worst values are 10,
                // 1.7 and 3.
                rows[i].set("fix_satellites", 12 - i % 3);
                rows[i].set("fix_hdop", 0.8 + 0.1 * i);
                rows[i].set("fix_quality", 1);
                rows[i].set("fix_age", i % 4);
            }
            ObservationRow sighting = sightingAt(t0.addSecs(150), 57.025, -170.0, 12);
            // The sighting has fewer satellites (9) than any track position. The value must appear
            // on its observation but not lower the track's minimum, which stays 10.
            sighting.set("fix_satellites", 9);
            sighting.set("fix_hdop", 1.3);
            sighting.set("fix_quality", 2);
            sighting.set("fix_age", 14);
            rows << sighting;
            QTemporaryDir dir;
            const QString database = store(dir, rows);
            if (older) {
                // A separate named connection alters the file, and it is closed before the export
                // opens that file.
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "older");
                db.setDatabaseName(database);
                QVERIFY(db.open());
                for (const QString& column : ObservationSchema::fixColumnNames()) {
                    QSqlQuery drop(db);
                    QVERIFY2(drop.exec("ALTER TABLE observations DROP COLUMN " + column),
                             qPrintable(drop.lastError().text()));
                }
                db.close();
            }
            // Runs after db has left scope, so no handle to the connection remains. It also runs
            // on the first pass, when no connection of that name exists.
            QSqlDatabase::removeDatabase("older");
            const QString out = dir.filePath("day.gpkg");
            exported(database, out);

            const QString sightingRow =
                run("ogrinfo", {"-ro", "-q", "-where", "record = 12", out, "observations"});
            const QString trackRow =
                sqlOf(out, "SELECT min_sat, max_hdop, max_age_s, fixes FROM track");
            // The track counts all ten positions whether or not the quality columns exist.
            QVERIFY2(trackRow.contains("fixes (Integer64) = 10"), qPrintable(trackRow));
            // Without the columns, each quality field is still present in the layer but null.
            const QStringList expected =
                older ? QStringList{"fix_satellites (Integer64) = (null)",
                                    "fix_hdop (Real) = (null)", "fix_quality (Integer64) = (null)",
                                    "fix_age (Integer64) = (null)"}
                      : QStringList{"fix_satellites (Integer64) = 9", "fix_hdop (Real) = 1.3",
                                    "fix_quality (Integer64) = 2", "fix_age (Integer64) = 14"};
            for (const QString& field : expected) {
                QVERIFY2(sightingRow.contains(field),
                         qPrintable(field + " not in\n" + sightingRow));
            }
            const QStringList expectedTrack =
                older ? QStringList{"min_sat (Integer64) = (null)", "max_hdop (Real) = (null)",
                                    "max_age_s (Integer64) = (null)"}
                      : QStringList{"min_sat (Integer64) = 10", "max_hdop (Real) = 1.7",
                                    "max_age_s (Integer64) = 3"};
            for (const QString& field : expectedTrack) {
                QVERIFY2(trackRow.contains(field), qPrintable(field + " not in\n" + trackRow));
            }
        }
    }

    // A sighting 1,000 m at 90 degrees from a ship heading north lies 1,000 m east of it
    // (measured by PROJ in a projection equidistant from the ship), and at 45 degrees from a
    // ship heading east, 1,000 m to the south-east.
    void theAnimalsOwnPosition_data()
    {
        // The ship's longitude change per minute; 0 makes it sail north instead, at 0.01 degrees
        // of latitude a minute.
        QTest::addColumn<double>("shipLongitudeStep"); // per minute; 0: heading north
        QTest::addColumn<int>("angle");
        QTest::addColumn<double>("east");
        QTest::addColumn<double>("north");
        QTest::newRow("north, 90 to starboard") << 0.0 << 90 << 1000.0 << 0.0;
        // Angles count from the bow and are negative to port: -30 gives east 1000·sin(-30°) = -500
        // m and north 1000·cos(30°) = 866.025 m.
        QTest::newRow("north, 30 to port") << 0.0 << -30 << -500.0 << 866.025;
        // Sailing east the course is 90 degrees, so 45 to starboard is a bearing of 135: east
        // 707.107 m, north -707.107 m.
        QTest::newRow("east, 45 to starboard") << 0.02 << 45 << 707.107 << -707.107;
    }

    void theAnimalsOwnPosition()
    {
        QFETCH(double, shipLongitudeStep);
        QFETCH(int, angle);
        QFETCH(double, east);
        QFETCH(double, north);
        QList<ObservationRow> rows;
        // Six positions a minute apart, with the ship moving either north or east.
        for (int minute = 0; minute < 6; ++minute) {
            rows << fixAt(t0.addSecs(60 * minute),
                          shipLongitudeStep == 0 ? 57.0 + 0.01 * minute : 57.0,
                          -170.0 + shipLongitudeStep * minute);
        }
        // The sighting is keyed at minute two, at the ship's position for that minute, so its
        // offset is measured from that point.
        ObservationRow sighting =
            sightingAt(t0.addSecs(120), 57.0 + (shipLongitudeStep == 0 ? 0.02 : 0),
                       -170.0 + 2 * shipLongitudeStep, 1);
        sighting.set("angle", angle);
        sighting.set("distance", 1000);
        rows << sighting;
        QTemporaryDir dir;
        const QString out = dir.filePath("day.gpkg");
        exported(store(dir, rows), out);
        const QString projected = dir.filePath("projected.csv");
        // An azimuthal equidistant projection centred on the ship's position gives the animal's x
        // and y directly as metres east and north of the ship.
        const QString aeqd = QString("+proj=aeqd +lat_0=%1 +lon_0=%2 +ellps=WGS84 +units=m")
                                 .arg(57.0 + (shipLongitudeStep == 0 ? 0.02 : 0), 0, 'f', 6)
                                 .arg(-170.0 + 2 * shipLongitudeStep, 0, 'f', 6);
        // The sightings layer goes to CSV in that projection, with X and Y as the leading columns
        // and only the record field beside them. The tool's output is ignored, so a failure shows
        // up when the CSV is read.
        run("ogr2ogr", {"-f", "CSV", projected, out, "sightings", "-t_srs", aeqd, "-lco",
                        "GEOMETRY=AS_XY", "-select", "record"});
        QFile csv(projected);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
        // A header line and one feature.
        QCOMPARE(lines.size(), 2);
        const QList<QByteArray> xy = lines.at(1).split(',');
        // Each coordinate must lie within a metre of the expected offset.
        QVERIFY2(qAbs(xy.at(0).toDouble() - east) < 1.0, lines.at(1).constData());
        QVERIFY2(qAbs(xy.at(1).toDouble() - north) < 1.0, lines.at(1).constData());
    }

    // The track cut where a fix gap lies (two parts) and where it crosses 180 degrees
    // (parts ending at 180 and -180); fixes of another effort state make a line of their own.
    void trackLinesCutAtGapsAndTheAntimeridian()
    {
        QList<ObservationRow> rows;
        // Four positions cross 180 degrees between the second and the third minute.
        rows << fixAt(t0, 60, 179.98) << fixAt(t0.addSecs(60), 60, 179.99)
             << fixAt(t0.addSecs(120), 60, -179.99) << fixAt(t0.addSecs(180), 60, -179.98);
        // Resuming at 30 minutes leaves a gap after the crossing, so these two positions form a
        // separate part.
        rows << fixAt(t0.addSecs(1800), 60, -179.5) << fixAt(t0.addSecs(1860), 60, -179.49);
        // The two off-effort positions follow in time but form a feature of their own with state
        // OFF.
        rows << fixAt(t0.addSecs(1920), 60, -179.48, false)
             << fixAt(t0.addSecs(1980), 60, -179.47, false);
        QTemporaryDir dir;
        const QString out = dir.filePath("track.gpkg");
        exported(store(dir, rows), out);
        const QString on = sqlOf(out, "SELECT AsText(geom) AS wkt, fixes FROM track WHERE "
                                      "on_off_transect = 'ON'");
        // Points at exactly 180 and -180 are added where the crossing is cut, and the gap makes a
        // third part.
        QVERIFY2(on.contains("MULTILINESTRING((179.98 60, 179.99 60, 180 60), "
                             "(-180 60, -179.99 60, -179.98 60), (-179.5 60, -179.49 60))"),
                 qPrintable(on));
        // fixes counts the six stored positions, not the added points at 180 degrees; either
        // integer type, as printed, is accepted.
        QVERIFY2(on.contains("fixes (Integer64) = 6") || on.contains("fixes (Integer) = 6"),
                 qPrintable(on));
        const QString off = sqlOf(out, "SELECT AsText(geom) AS wkt FROM track WHERE "
                                       "on_off_transect = 'OFF'");
        QVERIFY2(off.contains("MULTILINESTRING((-179.48 60, -179.47 60))"), qPrintable(off));
    }

    // A track across 180 degrees, sailing east or west, is cut there in the track and the
    // effort layers: no segment, as GDAL reads it, runs around the world.
    void layersAcross180BothWays_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("step");
        QTest::newRow("eastwards") << 179.97 << 0.01;
        QTest::newRow("westwards") << -179.97 << -0.01;
    }

    void layersAcross180BothWays()
    {
        QFETCH(double, from);
        QFETCH(double, step);
        QList<ObservationRow> rows;
        for (int i = 0; i < 6; ++i) {
            // Longitudes are wrapped into (-180, 180], so for example 179.97 + 0.04, about 180.01,
            // becomes about -179.99.
            double longitude = from + step * i;
            longitude = longitude > 180     ? longitude - 360
                        : longitude <= -180 ? longitude + 360
                                            : longitude;
            rows << fixAt(t0.addSecs(60 * i), 60, longitude);
        }
        QTemporaryDir dir;
        const QString out = dir.filePath("across.gpkg");
        exported(store(dir, rows), out);
        for (const char* layer : {"track", "effort"}) {
            const QString wkt =
                sqlOf(out, QStringLiteral("SELECT AsText(geom) AS wkt FROM %1").arg(layer));
            // Each parenthesised coordinate list is one part of the multi-line, and its points are
            // "lon lat" pairs separated by ", ".
            const QRegularExpression line("\\(([-0-9. ,]+)\\)");
            int parts = 0;
            for (auto m = line.globalMatch(wkt); m.hasNext(); ++parts) {
                const QStringList points = m.next().captured(1).split(", ");
                for (qsizetype i = 1; i < points.size(); ++i) {
                    // A segment running the other way round the world would jump about 360
                    // degrees, thousands of kilometres, far beyond the 3 km allowed.
                    const double a = points.at(i - 1).section(' ', 0, 0).toDouble();
                    const double b = points.at(i).section(' ', 0, 0).toDouble();
                    // Longitude as written: 0.01 degrees at 60 N is about 0.56 km.
                    QVERIFY2(qAbs(b - a) * 111.32 * 0.5 < 3,
                             qPrintable(QString(layer) + ": " + wkt));
                }
            }
            // The crossing cuts each layer into exactly two parts, one on each side of 180.
            QVERIFY2(parts == 2, qPrintable(QString(layer) + ": " + wkt));
        }
    }

    // Every layer of every format that stores a spatial reference carries EPSG:4326, lines
    // as well as points, as ogrinfo reads it.
    void everyLayerIsInWgs84_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("files");
        // GPKG holds all four layers in one file; FlatGeobuf writes one file per layer beside the
        // one asked for.
        QTest::newRow("GPKG") << "GPKG" << QStringList{"day.gpkg"};
        QTest::newRow("FlatGeobuf")
            << "FlatGeobuf"
            << QStringList{"day.fgb", "day_sightings.fgb", "day_track.fgb", "day_effort.fgb"};
    }

    void everyLayerIsInWgs84()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, files);
        QList<ObservationRow> rows = northwards(10);
        ObservationRow sighting = sightingAt(t0.addSecs(150), 57.025, -170.0, 12);
        sighting.set("angle", 90);
        sighting.set("distance", 1000);
        rows << sighting;
        QTemporaryDir dir;
        // The first file name is the one asked for, and the exporter derives the others from it.
        exported(store(dir, rows), dir.filePath(files.first()), format);
        int layers = 0;
        for (const QString& file : files) {
            const QString info = run("ogrinfo", {"-so", "-al", "-ro", dir.filePath(file)});
            // Splitting at each layer heading and dropping the text before the first gives one
            // chunk per layer.
            const QStringList perLayer = info.split("Layer name: ").mid(1);
            for (const QString& layer : perLayer) {
                ++layers;
                // Looks for the closing EPSG 4326 identifier of the layer's coordinate system as
                // ogrinfo prints it.
                QVERIFY2(layer.contains("ID[\"EPSG\",4326]]"), qPrintable(file + ": " + layer));
            }
        }
        // Four layers in total means that no file and no layer went unchecked.
        QCOMPARE(layers, 4);
    }

    // The effort stretches add up to the distance the ESAS export counts for the same rows:
    // legs only on effort, none across a gap or an off-effort row.
    void effortSumsToTheEsasDistance()
    {
        // Thirty positions a minute apart; removing one and turning another off splits the run.
        QList<ObservationRow> rows = northwards(30);
        rows.removeAt(12); // a two-minute gap: no leg
        // After the removal, index 20 is the position of minute 21. Effort therefore runs over
        // indexes 0-11, 12-19 and 21-28: three stretches of 11, 7 and 7 legs.
        rows[20].set("on_off_transect", "OFF");
        QTemporaryDir dir;
        const QString database = store(dir, rows);
        const QString out = dir.filePath("effort.gpkg");
        const GisExporter::Summary summary = exported(database, out);

        QString error;
        // The campaign JSON must parse, because the fromJson result is dereferenced without a
        // check.
        const EsasCampaign campaign = *EsasCampaign::fromJson(
            R"({"dataRightsHolder": "1234", "country": "US", "campaignId": "corvane:TEST",
            "platformSide": "both", "platformHeight": 12, "samplingMethod": "1",
            "targetTaxa": "1", "useOfBinoculars": "1"})",
            &error);
        EsasExporter::Summary esas;
        QVERIFY(EsasExporter(campaign, EsasLookups())
                    .write(database, dir.filePath("esas.txt"), &esas)
                    .ok());
        QFile file(dir.filePath("esas.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        double esasKm = 0;
        // The seventh tab-separated field of each EP line is summed as the ESAS distance in km.
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("EP\t")) {
                esasKm += line.split('\t').at(6).toDouble();
            }
        }
        // One SQL answer gives both the summed effort length and the number of stretches.
        const QString sum = sqlOf(out, "SELECT SUM(length_km) AS km, COUNT(*) AS n FROM effort");
        const QRegularExpressionMatch km =
            QRegularExpression("km \\(Real\\) = ([0-9.]+)").match(sum);
        QVERIFY2(km.hasMatch(), qPrintable(sum));
        // The two exports may differ by at most 10 m in total.
        QVERIFY2(qAbs(km.captured(1).toDouble() - esasKm) < 0.01,
                 qPrintable(QString("%1 against %2").arg(km.captured(1)).arg(esasKm)));
        QVERIFY2(sum.contains("n (Integer) = 3") || sum.contains("n (Integer64) = 3"),
                 qPrintable(sum));
        // QCOMPARE compares doubles fuzzily, so the summary's figure must agree with the layer's
        // summed length.
        QCOMPARE(summary.effortKm, km.captured(1).toDouble());
        // 29 fixes: 27 legs less the two that the gap and the row off effort break.
        QVERIFY(qAbs(esasKm - 25 * 1.1136) < 0.02);
    }

    // A transect's name and width come back whole, whatever characters they hold: two
    // tracks one after the other, "A|B <i>&" 300 m wide and "B <i>&" "300|A" wide, are two
    // effort stretches of nine legs each, not one track across both.
    void effortKeepsTransectAndWidthWhole()
    {
        // Twenty positions: the first ten on one transect and width, the last ten on another.
        QList<ObservationRow> rows = northwards(20);
        for (int i = 0; i < rows.size(); ++i) {
            // The names hold '|', markup signs and an ampersand, and one name is contained in the
            // other, as are the widths.
            rows[i].set("transect", i < 10 ? "A|B <i>&" : "B <i>&");
            rows[i].set("tx_width", i < 10 ? "300" : "300|A");
        }
        QTemporaryDir dir;
        const QString out = dir.filePath("effort.gpkg");
        exported(store(dir, rows), out);
        const QString effort =
            sqlOf(out, "SELECT transect, tx_width, round(length_km, 3) AS km FROM effort "
                       "ORDER BY start_utc");
        // Matches one feature's three fields in order and captures each value up to the end of its
        // line.
        const QRegularExpression feature("transect \\(String\\) = ([^\\n]*)\\n\\s*"
                                         "tx_width \\(String\\) = ([^\\n]*)\\n\\s*"
                                         "km \\(Real\\) = ([0-9.]+)");
        QStringList features;
        for (auto match = feature.globalMatch(effort); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            // Each stretch becomes "transect / width / km" for one list comparison. The northern
            // stretch is a metre longer because degrees of latitude lengthen toward the pole.
            features << m.captured(1) + " / " + m.captured(2) + " / " + m.captured(3);
        }
        // Nine legs of 0.01 degrees of latitude each (measured by PROJ's geod).
        QCOMPARE(features, QStringList({"A|B <i>& / 300 / 10.022", "B <i>& / 300|A / 10.023"}));
    }

    // Every format GDAL reads back with its layers; the single-layer formats put the other
    // layers beside the file asked for.
    void everyFormatReadsBack_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("layers");
        // Layer names are listed in sorted order, since the test reads them from a QMap's keys.
        QTest::newRow("GPKG") << "GPKG" << QStringList{"day.gpkg"}
                              << QStringList{"effort", "observations", "sightings", "track"};
        // GPX files are read as GDAL's fixed GPX layers, whatever the exporter calls its own.
        QTest::newRow("GPX") << "GPX" << QStringList{"day.gpx"}
                             << QStringList{"route_points", "routes", "track_points", "tracks",
                                            "waypoints"};
        // The lower-case name finds the same format that "KML" finds elsewhere.
        QTest::newRow("KML") << "kml" << QStringList{"day.kml"}
                             << QStringList{"effort", "observations", "sightings", "track"};
        // GeoJSON and FlatGeobuf hold one layer per file. Reading the file asked for shows only
        // observations, while the summary lists all four files.
        QTest::newRow("GeoJSON") << "GeoJSON"
                                 << QStringList{"day.geojson", "day_sightings.geojson",
                                                "day_track.geojson", "day_effort.geojson"}
                                 << QStringList{"observations"};
        QTest::newRow("FlatGeobuf")
            << "FlatGeobuf"
            << QStringList{"day.fgb", "day_sightings.fgb", "day_track.fgb", "day_effort.fgb"}
            << QStringList{"observations"};
    }

    void everyFormatReadsBack()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, files);
        QFETCH(QStringList, layers);
        QList<ObservationRow> rows = northwards(10);
        ObservationRow sighting = sightingAt(t0.addSecs(150), 57.025, -170.0, 12);
        sighting.set("angle", 90);
        sighting.set("distance", 1000);
        rows << sighting;
        QTemporaryDir dir;
        const QString out = dir.filePath(files.first());
        // summary.files must list the files in this order, with the one asked for first.
        const GisExporter::Summary summary = exported(store(dir, rows), out, format);
        QStringList written;
        for (const QString& file : files) {
            written << dir.filePath(file);
        }
        QCOMPARE(summary.files, written);
        QStringList read = layersOf(out).keys();
        // Names are lower-cased so that a format that capitalises layer names still compares
        // equal.
        for (QString& layer : read) {
            layer = layer.toLower();
        }
        QCOMPARE(read, layers);
        // No temporary files with a writing suffix remain after a successful export.
        QCOMPARE(QDir(dir.path()).entryList({"*.writing-*"}), QStringList());
    }

    // A sighting keyed before the first fix has no position: the formats that hold a feature
    // without a geometry keep it, the others leave it out and say which; in every format the
    // features GDAL counts are the features the summary reports.
    void rowsWithoutAPosition_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<int>("kept");
        // kept counts the first layer's features: 3 keeps both rows without a position plus the
        // sighting, 1 keeps only the sighting.
        QTest::newRow("GPKG") << "GPKG"
                              << "day.gpkg"
                              << "observations" << 3;
        QTest::newRow("GeoJSON") << "GeoJSON"
                                 << "day.geojson"
                                 << "observations" << 3;
        QTest::newRow("GPX") << "GPX"
                             << "day.gpx"
                             << "waypoints" << 1;
        QTest::newRow("KML") << "KML"
                             << "day.kml"
                             << "observations" << 1;
        QTest::newRow("FlatGeobuf") << "FlatGeobuf"
                                    << "day.fgb"
                                    << "observations" << 1;
    }

    void rowsWithoutAPosition()
    {
        QFETCH(QString, format);
        QFETCH(QString, file);
        QFETCH(QString, layer);
        QFETCH(int, kept);
        QList<ObservationRow> rows;
        // Two USER rows keyed two minutes and one minute before the first position, with no
        // coordinates; the second has no record number.
        ObservationRow early = rowAtUtc(t0.addSecs(-120), "USER");
        early.set("record", 7);
        early.set("species", "NOFU");
        ObservationRow unnumbered = rowAtUtc(t0.addSecs(-60), "USER");
        unnumbered.set("species", "BLKI");
        // Five positions and a sighting with a position follow.
        rows << early << unnumbered << northwards(5)
             << sightingAt(t0.addSecs(90), 57.015, -170.0, 8);
        QTemporaryDir dir;
        const QString out = dir.filePath(file);
        const GisExporter::Summary summary = exported(store(dir, rows), out, format);
        // The summary's first layer must report what GDAL counts; "Point, 3" yields 3 from its
        // last comma-separated field.
        QCOMPARE(summary.layers.first().features, kept);
        QCOMPARE(layersOf(out).value(layer).section(", ", -1).toInt(), kept);
        const QString said = GisExporter::describe(summary);
        const QString leftOut = QStringLiteral(
            "2 observations without a position left out (records 7, no number at %1 %2)");
        // The unnumbered row is named by its local moment, 60 s before t0 on the UTC-9 clock.
        const QDateTime local = t0.addSecs(-60 - 9 * 3600);
        // Formats that keep all three rows must not report any left out.
        if (kept == 3) {
            QVERIFY2(!said.contains("without a position"), qPrintable(said));
        } else {
            QVERIFY2(said.contains(leftOut.arg(local.date().toString(Qt::ISODate),
                                               local.time().toString("HH:mm:ss"))),
                     qPrintable(said));
        }
    }

    // An export never overwrites a file, and what it could not write leaves nothing.
    void noFileIsOverwritten()
    {
        QTemporaryDir dir;
        const QString database = store(dir, northwards(5));
        // A file already holds the name of the track layer's GeoJSON side file.
        QFile existing(dir.filePath("day_track.geojson"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();
        GisExporter::Options options;
        options.format = *GisFormat::named("GeoJSON");
        GisExporter::Summary summary;
        const StoreResult written =
            GisExporter(options).write(database, dir.filePath("day.geojson"), &summary);
        // The export fails because of that one side file.
        QVERIFY(!written.ok());
        QCOMPARE(written.error(),
                 dir.filePath("day_track.geojson") + " exists; it is not overwritten");
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("mine"));
        // Nothing else named day* exists afterwards, not even the main file asked for, so the
        // failed export leaves no partial output.
        QCOMPARE(QDir(dir.path()).entryList({"day*"}), QStringList{"day_track.geojson"});
        // An unknown format name yields nothing from named.
        QVERIFY(!GisFormat::named("SHP"));
    }
};

QTEST_GUILESS_MAIN(TestGisExporter)
#include "tst_GisExporter.moc"
