/*
 * Drives the Data menu's clearing, import, ESAS, GIS and distance-sampling work through the
 * assembled core. The fixture points exports at a temporary folder, keys observations through the
 * form and lifecycle, and writes GPS fixes straight into the table. The long-running exports are
 * started, checked to refuse a second start, and awaited through their finished signals. The files
 * they write are read back by python3 or GDAL's ogrinfo, and those checks are skipped when the
 * tool is not installed.
 */
#include "CoreFixture.h"
#include "entry/DataExchange.h"
#include "entry/DistanceExchange.h"
#include "entry/EsasExchange.h"
#include "entry/GisExchange.h"
#include "entry/ObservationForm.h"
#include "entry/ObservationLifecycle.h"
#include "entry/ObservationModel.h"
#include "map/MapHandler.h"
#include "shell/AppCore.h"
#include "store/AppSettings.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationSchema.h"

#include <memory>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The Data menu's work on the whole core, as the program wires it.
struct ExchangeFixture : CoreFixture
{
    // Exports land under the fixture's dir, where the clearing and import tests look for files
    // named observations_*.
    ExchangeFixture() { core.settings().setExportDirName(dir.filePath("export")); }

    void keyObservation(const QString& species)
    {
        // Sets the species on the form, then submits it; each call adds one row to the
        // observations table.
        core.userFields().setSpecies(species);
        core.lifecycle().submitObs();
    }

    // Fixes every 10 s from 06:00 at UTC-8 on 1 July, on transect, heading north.
    void insertTrack(int fixes)
    {
        QSqlDatabase db = core.database().connection().open().value();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare("INSERT INTO observations (date, time, gps_time, type, "
                       "on_off_transect, transect, tx_width, latitude_wgs84, "
                       "longitude_wgs84, record) VALUES (?, ?, ?, 'GPS', 'ON', 'T1', "
                       "'300', ?, ?, ?)");
        // 06:00 at -08:00 is 14:00 UTC, the time the distance table's sample label shows.
        const QDateTime start(QDate(2026, 7, 1), QTime(6, 0));
        for (int i = 0; i < fixes; ++i) {
            const QDateTime at = start.addSecs(10 * i);
            // Values are added in the order of the question marks: date, time, gps_time, latitude,
            // longitude and record. Type, on/off transect, transect and width are fixed in the
            // SQL.
            insert.addBindValue(at.date().toString(Qt::ISODate));
            insert.addBindValue(at.time().toString("HH:mm:ss"));
            insert.addBindValue(at.toString("yyyy-MM-ddTHH:mm:ss") + "-0800");
            // Latitude climbs 1e-4 degrees per fix: fix 0 is at 57.000000 and fix 59,999 at
            // 62.999900, inside the 56 to 64 that the ESAS check asks of every position.
            insert.addBindValue(QString::number(57.0 + i * 1e-4, 'f', 6));
            insert.addBindValue("-170.000000");
            insert.addBindValue(i + 1);
            QVERIFY(insert.exec());
        }
        QVERIFY(db.commit());
    }

    int rows(const QString& table)
    {
        QSqlQuery query(core.database().connection().open().value());
        query.exec("SELECT count(*) FROM " + table);
        // -1 tells a failed count from an empty table; the table name is spliced into the SQL, so
        // only the test's own names go here.
        return query.next() ? query.value(0).toInt() : -1;
    }
};

class TestDataExchange : public QObject
{
    Q_OBJECT

private slots:
    void pickedFilesBecomeLocalPaths_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("path");
        QTest::newRow("home") << "file:///home/obs/export/observations.csv"
                              << "/home/obs/export/observations.csv";
        QTest::newRow("outside home") << "file:///tmp/cruise.csv"
                                      << "/tmp/cruise.csv";
        // A drive letter keeps no leading slash.
        QTest::newRow("Windows drive") << "file:///C:/Pelagrin/export/o.csv"
                                       << "C:/Pelagrin/export/o.csv";
        // Percent escapes are decoded: %20 becomes a blank.
        QTest::newRow("blank in the name") << "file:///data/my%20cruise.csv"
                                           << "/data/my cruise.csv";
        // Text that is not a URL comes back unchanged.
        QTest::newRow("already a path") << "/media/usb/o.csv"
                                        << "/media/usb/o.csv";
    }

    void pickedFilesBecomeLocalPaths()
    {
        QFETCH(QString, url);
        QFETCH(QString, path);
        QCOMPARE(DataExchange::importPathFromUrl(url), path);
    }

    void clearingExportsFirstThenEmptiesEverything()
    {
        ExchangeFixture f;
        f.keyObservation("NOFU");
        f.keyObservation("BLKI");
        QVERIFY(f.core.settings().record() > 0);
        QSignalSpy graphics(&f.core.lifecycle(), &ObservationLifecycle::clearGraphics);

        // Clearing exports first, then empties the table, resets the record counter to 0, empties
        // the model and asks once for the graphics to be cleared.
        QVERIFY(f.core.dataExchange().clearAllData());
        QCOMPARE(f.rows("observations"), 0);
        QCOMPARE(f.core.settings().record(), 0);
        QCOMPARE(f.core.observations().count(), 0);
        QCOMPARE(graphics.count(), 1);
        // The export holds what was cleared.
        const QStringList files = QDir(f.dir.filePath("export")).entryList({"observations_*"});
        QCOMPARE(files.size(), 1);
        QFile exported(f.dir.filePath("export/" + files.first()));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // Three line ends for the two keyed observations that were cleared.
        QCOMPARE(exported.readAll().count('\n'), 3);
        // The next observation is record 1 again.
        f.keyObservation("TBMU");
        QCOMPARE(f.core.settings().record(), 1);
    }

    void noClearingWithoutItsExport()
    {
        ExchangeFixture f;
        f.keyObservation("NOFU");
        // A plain file named blocker means blocker/export cannot be created as a folder, so the
        // export fails and the clearing must not go on.
        QFile blocker(f.dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.core.settings().setExportDirName(f.dir.filePath("blocker/export"));
        f.guard.expectError("error in exportCSV: ");

        QVERIFY(!f.core.dataExchange().clearAllData());
        QCOMPARE(f.rows("observations"), 1);
        QCOMPARE(f.core.observations().count(), 1);
        QVERIFY(f.guard.messages("INFO").last().startsWith(
            "clearDataDialog, couldn't export data, not deleting: "));
    }

    void importReportsItsEndAndAsksForTheRecordChooser()
    {
        ExchangeFixture f;
        f.keyObservation("NOFU");
        // The file to import is the one just exported from the same database, found by its
        // observations_ prefix.
        const QString exported = [&] {
            f.core.dataExchange().exportCSV();
            return f.dir.filePath(
                "export/" + QDir(f.dir.filePath("export")).entryList({"observations_*"}).first());
        }();
        QSignalSpy finished(&f.core.dataExchange(), &DataExchange::importFinished);
        QSignalSpy chooser(&f.core.dataExchange(), &DataExchange::chooseRecordsRequested);
        QSignalSpy progress(&f.core.dataExchange(), &DataExchange::importProgress);
        // The import has finished by the time the call returns: one signal with success and a
        // message naming the folder that holds the data from before it, and one request for the
        // record chooser.
        QVERIFY(f.core.dataExchange().importCSV(exported));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toBool(), true);
        QVERIFY2(finished.first().at(1).toString().contains(
                     "The data before the import were saved in " + f.dir.filePath("export") + "."),
                 qPrintable(finished.first().at(1).toString()));
        QCOMPARE(chooser.count(), 1);
        QVERIFY(progress.count() >= 1);
        QVERIFY(!f.core.dataExchange().importing());

        f.guard.expectError("error in importCSV: ");
        // A missing file fails. The message names the file and says nothing was changed, and the
        // chooser is not asked for again, so its count stays at 1.
        QVERIFY(!f.core.dataExchange().importCSV(f.dir.filePath("missing.csv")));
        QCOMPARE(finished.last().at(0).toBool(), false);
        QVERIFY(finished.last().at(1).toString().contains("missing.csv"));
        QVERIFY(finished.last().at(1).toString().contains("Nothing was changed"));
        QCOMPARE(chooser.count(), 1);
    }

    // The ESAS export of a long cruise runs beside the window: the call returns at once,
    // the event loop turns and keying goes on while it reads, its progress climbs to the
    // end, and the file it writes is read by Python's csv module as tab-separated records.
    void theEsasExportRunsBesideTheWindow()
    {
        ExchangeFixture f;
        // 60,000 fixes 10 s apart cover 600,000 s, or 10,000 minutes of track; with the
        // observation keyed below, the table holds 60,001 rows.
        f.insertTrack(60000);
        EsasExchange& esas = f.core.esasExchange();
        QSignalSpy finished(&esas, &EsasExchange::exportFinished);
        QList<double> progress;
        connect(&esas, &EsasExchange::progressChanged, this, [&] { progress << esas.progress(); });
        const QString campaign = R"({"dataRightsHolder": "1234", "country": "US",
            "campaignId": "c1", "samplingMethod": "1", "targetTaxa": "1"})";
        QVERIFY(esas.exportEsas(campaign));
        QVERIFY(esas.exporting());
        QVERIFY(!esas.exportEsas(campaign)); // one at a time
        // Keying must still work while the export runs; its row is part of the 60,001 counted
        // below.
        f.keyObservation("NOFU");
        int turns = 0;
        QTimer ticks;
        connect(&ticks, &QTimer::timeout, this, [&] { ++turns; });
        // A zero-interval timer counts event-loop turns; more than one turn during the wait shows
        // the export did not hold the loop.
        ticks.start(0);
        QVERIFY(finished.wait(60000));
        ticks.stop();
        QVERIFY2(turns > 1, qPrintable(QString::number(turns)));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QVERIFY(!esas.exporting());
        QVERIFY(progress.size() > 2);
        // Progress must never fall back, and must end at exactly 1.0.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QCOMPARE(progress.last(), 1.0);
        QCOMPARE(f.rows("observations"), 60001);

        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty()) {
            QSKIP("python3 is not installed");
        }
        QProcess reader;
        // The script reads the file as tab-separated and keeps the records whose first field is
        // EP. Each must have 16 fields, field 4 between 56 and 64 and field 5 equal to -170. Field
        // 6 must sum to within 0.1 of 668.0, and the script prints the EP count; a failed assert
        // exits nonzero.
        reader.start(python, {"-c",
                              "import csv,sys,collections\n"
                              "rows=list(csv.reader(open(sys.argv[1],newline='',"
                              "encoding='utf-8'),delimiter='\\t'))\n"
                              "ep=[r for r in rows if r[0]=='EP']\n"
                              "assert all(len(r)==16 and 56<float(r[4])<64 and "
                              "float(r[5])==-170 for r in ep), 'a position is off'\n"
                              "total=sum(float(r[6]) for r in ep)\n"
                              "assert abs(total-668.0)<0.1, total\n"
                              "print(collections.Counter(r[0] for r in rows)['EP'])",
                              finished.first().at(1).toString()});
        QVERIFY(reader.waitForFinished(20000));
        QCOMPARE(reader.exitCode(), 0);
        // 60,000 fixes 10 s apart: 2,000 bins of five minutes, 6 degrees of latitude sailed
        // (668.46 km along the meridian on the WGS 84 ellipsoid; each bin's 0.3341 to 0.3343
        // km is written rounded to metres, 0.334, which makes 667.99 in all).
        QCOMPARE(reader.readAllStandardOutput().trimmed(), QByteArray("2000"));
    }

    // The GIS export from the Data menu: written into the export folder beside the window,
    // of the format chosen; GDAL reads every layer back.
    void theGisExportRunsBesideTheWindow()
    {
        ExchangeFixture f;
        f.insertTrack(600);
        GisExchange& gis = f.core.gisExchange();
        QVERIFY(gis.formats().contains("GPKG"));
        // An unknown format is refused at once, and the result text lists the formats accepted.
        QVERIFY(!gis.exportGis("SHP", QString()));
        QCOMPARE(gis.resultText(), "unknown format \"SHP\"; one of GPKG, GPX, KML, GeoJSON, "
                                   "FlatGeobuf");
        // A date in words is refused before anything starts.
        QVERIFY(!gis.exportGis("GPKG", "1 July"));
        QSignalSpy finished(&gis, &GisExchange::exportFinished);
        // 2026-07-01 is the day insertTrack writes its fixes on.
        QVERIFY(gis.exportGis("GPKG", "2026-07-01"));
        QVERIFY(gis.exporting());
        QVERIFY(!gis.exportGis("GPKG", QString())); // one at a time
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        const QString path = finished.first().at(1).toString();
        QVERIFY2(path.startsWith(f.dir.filePath("export/gis_")) && path.endsWith(".gpkg"),
                 qPrintable(path));
        // The 600 fixes yield one track feature and one effort feature.
        QVERIFY2(gis.resultText().contains("track: 1 features\neffort: 1 features\n"),
                 qPrintable(gis.resultText()));
        QCOMPARE(gis.progress(), 1.0);

        const QString ogrinfo = QStandardPaths::findExecutable("ogrinfo");
        if (ogrinfo.isEmpty()) {
            QSKIP("GDAL's ogrinfo is not installed");
        }
        QProcess reader;
        // Read-only, summary only, all layers: ogrinfo lists each layer's name, geometry and
        // feature count.
        reader.start(ogrinfo, {"-ro", "-so", "-al", path});
        QVERIFY(reader.waitForFinished(20000));
        const QString info = QString::fromUtf8(reader.readAllStandardOutput());
        QVERIFY2(info.contains("Layer name: track\nGeometry: Multi Line String\nFeature Count: 1"),
                 qPrintable(info));
        // The observations layer exists but is empty, because insertTrack writes only GPS rows.
        QVERIFY2(info.contains("Layer name: observations\nGeometry: Point\nFeature Count: 0"),
                 qPrintable(info));
    }
    // The distance-sampling table: what was typed checked, the table written beside the
    // window and read by Python's csv, its first line in the status line.
    void theDistanceTableRunsBesideTheWindow()
    {
        ExchangeFixture f;
        f.insertTrack(600);
        DistanceExchange& distance = f.core.distanceExchange();
        // A date in words is refused synchronously, with a result text asking for YYYY-MM-DD.
        QVERIFY(!distance.exportDistance("1 July", QString(), QString(), QString()));
        QCOMPARE(distance.resultText(), "dates must be written as YYYY-MM-DD, or left empty");

        QSignalSpy finished(&distance, &DistanceExchange::exportFinished);
        // An unknown species is accepted at the call and fails only in the run, and the next start
        // is refused while that run goes on.
        QVERIFY(distance.exportDistance(QString(), QString(), "NOFO", QString()));
        QVERIFY(!distance.exportDistance(QString(), QString(), QString(), QString()));
        QVERIFY(finished.wait(60000));
        // takeFirst removes the failed run's signal, so first() below refers to the successful
        // run.
        QCOMPARE(finished.takeFirst().at(0).toBool(), false);
        QVERIFY2(distance.resultText().startsWith("unknown species code NOFO"),
                 qPrintable(distance.resultText()));

        QVERIFY(distance.exportDistance("2026-07-01", "2026-07-01", QString(), QString()));
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        const QString path = finished.first().at(1).toString();
        QVERIFY2(path.startsWith(f.dir.filePath("export/distance_")) && path.endsWith(".csv"),
                 qPrintable(path));
        const QStringList info = f.guard.messages("INFO");
        QVERIFY2(!info.isEmpty() &&
                     info.last().startsWith("distance-sampling table written: samples 1 ("),
                 qPrintable(info.join('\n')));

        if (QStandardPaths::findExecutable("python3").isEmpty()) {
            QSKIP("python3 is not installed");
        }
        QProcess reader;
        // Prints the row count, the first row's Sample.Label, its size as repr and whether its
        // Effort exceeds 1. The track gives one sample labelled T1 with its 14:00 UTC start, an
        // empty size and an effort over 1 for its 0.0599 degrees of latitude (599 steps of 1e-4).
        reader.start("python3", {"-c",
                                 "import csv, sys\n"
                                 "rows = list(csv.DictReader(open(sys.argv[1], newline='')))\n"
                                 "print(len(rows), rows[0]['Sample.Label'], "
                                 "repr(rows[0]['size']), float(rows[0]['Effort']) > 1)",
                                 path});
        QVERIFY(reader.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
                 "1 T1 2026-07-01T14:00:00Z '' True");
    }
};

QTEST_MAIN(TestDataExchange)
#include "tst_DataExchange.moc"
