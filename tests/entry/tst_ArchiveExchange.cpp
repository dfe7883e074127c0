#include "CoreFixture.h"
#include "entry/ArchiveExchange.h"
#include "entry/ObservationForm.h"
#include "entry/ObservationLifecycle.h"
#include "PostgresServer.h"
#include "shell/AppCore.h"
#include "store/AppSettings.h"

#include <memory>
#include <QSignalSpy>
#include <QtTest>

// The Data menu's push to the archive on the whole core, against a real PostgreSQL server.
class TestArchiveExchange : public QObject
{
    Q_OBJECT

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

    // The entry is enabled once the settings name an archive; the push runs beside the
    // window, climbs to the end and lands the keyed rows under the station id.
    void thePushRunsBesideTheWindowUnderTheStationId()
    {
        CoreFixture f;
        f.core.runStartupWork();
        ArchiveExchange& archive = f.core.archiveExchange();
        QVERIFY(!archive.available());
        QSignalSpy availability(&archive, &ArchiveExchange::availableChanged);
        f.core.settings().setArchiveConnection(m_server->conninfo());
        QCOMPARE(availability.count(), 1);
        QVERIFY(archive.available());
        for (const char* species : {"NOFU", "GBBG", "RAZO"}) {
            f.core.userFields().setSpecies(species);
            f.core.lifecycle().submitObs();
        }

        QSignalSpy finished(&archive, &ArchiveExchange::pushFinished);
        QList<double> progress;
        connect(&archive, &ArchiveExchange::progressChanged, this,
                [&] { progress << archive.progress(); });
        QVERIFY(archive.pushToArchive());
        QVERIFY(archive.pushing());
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QVERIFY(!archive.pushing());
        QCOMPARE(progress.last(), 1.0);
        const QString station = f.core.settings().stationId();
        QCOMPARE(archive.resultText(),
                 "pushed as station " + station + ": 3 rows sent, 3 new, 0 changed");
        QCOMPARE(
            m_server->psql("SELECT station || ' ' || count(*) FROM observations GROUP BY station"),
            station + " 3");
    }

    // A push that cannot reach the archive says why, in the dialog and the log.
    void aFailedPushSaysWhy()
    {
        CoreFixture f;
        f.core.runStartupWork();
        ArchiveExchange& archive = f.core.archiveExchange();
        f.core.settings().setArchiveConnection(
            QString("host=127.0.0.1 port=%1 dbname=archive").arg(PostgresServer::freePort()));
        f.guard.expectError("error in pushToArchive: connection to server");
        QSignalSpy finished(&archive, &ArchiveExchange::pushFinished);
        QVERIFY(archive.pushToArchive());
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).toBool(), false);
        QVERIFY2(archive.resultText().contains("Connection refused"),
                 qPrintable(archive.resultText()));
    }
};

QTEST_GUILESS_MAIN(TestArchiveExchange)
#include "tst_ArchiveExchange.moc"
