#include "CoreFixture.h"
#include "entry/DataExchange.h"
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
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The Data menu's work on the whole core, as the program wires it.
struct ExchangeFixture : CoreFixture
{
    ExchangeFixture() { core.settings().setExportDirName(dir.filePath("export")); }

    void keyObservation(const QString& species)
    {
        core.userFields().setSpecies(species);
        core.lifecycle().submitObs();
    }

    int rows(const QString& table)
    {
        QSqlQuery query(core.database().connection().open().value());
        query.exec("SELECT count(*) FROM " + table);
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
        QTest::newRow("Windows drive") << "file:///C:/Pelagrin/export/o.csv"
                                       << "C:/Pelagrin/export/o.csv";
        QTest::newRow("blank in the name") << "file:///data/my%20cruise.csv"
                                           << "/data/my cruise.csv";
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
        QCOMPARE(exported.readAll().count('\n'), 3);
        // The next observation is record 1 again.
        f.keyObservation("TBMU");
        QCOMPARE(f.core.settings().record(), 1);
    }

    void noClearingWithoutItsExport()
    {
        ExchangeFixture f;
        f.keyObservation("NOFU");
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
        const QString exported = [&] {
            f.core.dataExchange().exportCSV();
            return f.dir.filePath(
                "export/" + QDir(f.dir.filePath("export")).entryList({"observations_*"}).first());
        }();
        QSignalSpy finished(&f.core.dataExchange(), &DataExchange::importFinished);
        QSignalSpy chooser(&f.core.dataExchange(), &DataExchange::chooseRecordsRequested);
        QSignalSpy progress(&f.core.dataExchange(), &DataExchange::importProgress);
        QVERIFY(f.core.dataExchange().importCSV(exported));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(chooser.count(), 1);
        QVERIFY(progress.count() >= 1);
        QVERIFY(!f.core.dataExchange().importing());

        f.guard.expectError("error in importCSV: ");
        QVERIFY(!f.core.dataExchange().importCSV(f.dir.filePath("missing.csv")));
        QCOMPARE(finished.last().at(0).toBool(), false);
        QVERIFY(finished.last().at(1).toString().contains("missing.csv"));
        QCOMPARE(chooser.count(), 1);
    }
};

QTEST_MAIN(TestDataExchange)
#include "tst_DataExchange.moc"
