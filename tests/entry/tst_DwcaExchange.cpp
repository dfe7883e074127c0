/*
 * Builds a core on a temporary directory, writes one survey day straight into its observations
 * table, then runs the archive export twice and reads the outcome from the exporter's signals and
 * texts. The first run is not confirmed, so it must stop at the species that has no scientific
 * name and leave the export folder empty. The second run is confirmed and reuses the description
 * the first run kept, so it must write the zip. Each call only starts the work, and the test waits
 * on exportFinished, which carries the success flag and then the written path.
 */
#include "CoreFixture.h"
#include "entry/DwcaExchange.h"
#include "shell/AppCore.h"
#include "store/AppSettings.h"
#include "store/ObservationDatabase.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

// The Data menu's Darwin Core Archive export on the whole core, as the program wires it:
// a species without a scientific name stops it before anything is written and is handed to
// the view; confirmed, the archive is written without it, named after the trip and dates.
class TestDwcaExchange : public QObject
{
    Q_OBJECT

    // Fixes every 10 s from 06:00 at UTC-8 on 1 July on transect, and two sightings.
    static void storeDay(AppCore& core)
    {
        // All 62 rows go in under one transaction, so the export sees the day either complete or
        // not at all.
        QSqlDatabase db = core.database().connection().open().value();
        QVERIFY(db.transaction());
        QSqlQuery insert(db);
        insert.prepare("INSERT INTO observations (date, time, gps_time, type, trip_id, "
                       "on_off_transect, transect, tx_width, latitude_wgs84, longitude_wgs84, "
                       "record, species, count, bin) VALUES (?, ?, ?, ?, 'HX 26', 'ON', 'T1', "
                       "'300', ?, '-170.000000', ?, ?, ?, '2')");
        const QDateTime start(QDate(2026, 7, 1), QTime(6, 0));
        for (int i = 0; i < 62; ++i) {
            const bool sighting = i >= 60;
            // Fixes land every 10 s from 06:00:00 to 06:09:50. The two sightings get 10 * (i - 55)
            // + 3 seconds, so i = 60 gives 06:00:53 and i = 61 gives 06:01:03, both inside the run
            // of fixes.
            const QDateTime at = start.addSecs(sighting ? 10 * (i - 55) + 3 : 10 * i);
            insert.addBindValue(at.date().toString(Qt::ISODate));
            insert.addBindValue(at.time().toString("HH:mm:ss"));
            // The local clock time is written with a fixed -0800 suffix instead of being converted
            // to UTC.
            insert.addBindValue(at.toString("yyyy-MM-ddTHH:mm:ss") + "-0800");
            insert.addBindValue(sighting ? "USER" : "GPS");
            // The latitude climbs 0.0001 per row, from 57.000000 at row 0 to 57.006100 at row 61.
            insert.addBindValue(QString::number(57.0 + i * 1e-4, 'f', 6));
            insert.addBindValue(i + 1);
            // Fixes carry no species or count. Row 60 gets QQQQ with 5 and row 61 gets NOFU with
            // 2.
            insert.addBindValue(sighting ? QVariant(i == 60 ? "QQQQ" : "NOFU") : QVariant());
            insert.addBindValue(sighting ? QVariant(i == 60 ? 5 : 2) : QVariant());
            QVERIFY(insert.exec());
        }
        QVERIFY(db.commit());
    }

private slots:
    void unknownSpeciesConfirmedThenWritten()
    {
        CoreFixture f;
        f.core.settings().setExportDirName(f.dir.filePath("export"));
        storeDay(f.core);
        DwcaExchange& dwca = f.core.dwcaExchange();
        const QVariantMap description{{"title", "T"},       {"abstract", "A"},
                                      {"contactName", "N"}, {"contactEmail", "n@example.org"},
                                      {"license", "CC0"},   {"citation", "C"}};
        QSignalSpy finished(&dwca, &DwcaExchange::exportFinished);
        QSignalSpy unknown(&dwca, &DwcaExchange::unknownSpeciesFound);
        // Confirmation is false, so the unknown species must stop the run before any file is
        // written.
        QVERIFY(dwca.exportArchive("", "", description, false));
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.last().at(0).toBool(), false);
        QCOMPARE(unknown.size(), 1);
        // The text the view is handed names the unknown code together with its numbers, exactly as
        // it is compared here.
        QCOMPARE(dwca.unknownSpecies(), QStringLiteral("QQQQ 5 (1)"));
        QVERIFY(dwca.resultText().contains("nothing written"));
        QCOMPARE(QDir(f.dir.filePath("export")).entryList(QDir::Files), QStringList());
        // The description typed was kept, its licence as published.
        QCOMPARE(dwca.description().value("license").toString(), QStringLiteral("CC0-1.0"));
        QVERIFY(!dwca.descriptionIncomplete());

        // This is the second run, confirmed and fed the kept description, so QQQQ is left out and
        // the archive is written.
        QVERIFY(dwca.exportArchive("", "", dwca.description(), true));
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.last().at(0).toBool(), true);
        const QString path = finished.last().at(1).toString();
        // The space in the trip name becomes a hyphen, and both dates are 2026-07-01 because every
        // row lies on that day.
        QCOMPARE(QFileInfo(path).fileName(),
                 QStringLiteral("HX-26_2026-07-01_2026-07-01.dwca.zip"));
        QVERIFY(QFileInfo(path).isFile());
        QVERIFY2(dwca.resultText().contains("left out, no scientific name: QQQQ 5 (1)"),
                 qPrintable(dwca.resultText()));
        // Only the NOFU sighting counts as an occurrence: the fixes are not occurrences and QQQQ
        // was dropped.
        QVERIFY(dwca.resultText().contains("occurrences 1,"));
    }
};

QTEST_MAIN(TestDwcaExchange)
#include "tst_DwcaExchange.moc"
