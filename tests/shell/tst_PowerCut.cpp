#include "CoreFixture.h"
#include "entry/HotkeyEngine.h"
#include "entry/ObservationLifecycle.h"
#include "LogGuard.h"
#include "map/MapConfiguration.h"
#include "map/MapHandler.h"
#include "position/LocationHandler.h"
#include "position/PositionHub.h"
#include "PowerCutVfs.h"
#include "shell/AppCore.h"
#include "store/AppSettings.h"
#include "store/DatabaseConnection.h"
#include "store/DiagnosticLog.h"
#include "StoredObservations.h"

#include <memory>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// Cuts the power under the real core, at random moments, again and again on one database.
// kill -9 leaves the page cache to the system, which writes it out; a power cut does not:
// the VFS under SQLite (PowerCutVfs) throws away every write no sync made durable, at
// times tears the write the disk was busy with or lets some unsynced writes through, and
// the database is then opened afresh. It must be sound, hold every observation the core
// reported stored, and the program must start on it and store the next observation. The
// log entries, written without waiting for the disk, may be lost; they are counted.
class TestPowerCut : public QObject
{
    Q_OBJECT

    static constexpr int cuts = 150;
    static constexpr int observationsPerRoundAtMost = 40;
    // The counted writes and syncs to the cut: a keyed observation makes some twelve, so
    // the cut comes at any point of the first twenty observations.
    static constexpr int operationsToCutAtMost = 240;
    // The start-up on a database that exists makes a handful (its log entries).
    static constexpr int operationsToCutInStartUpAtMost = 16;

    using Reported = StoredObservations::Reported;

    using RunningCore = CoreOn;

    struct Figures
    {
        int cuts = 0;
        int reported = 0;
        int found = 0;
        int logged = 0;
        int logLost = 0;
        int torn = 0;
        int unsyncedWrites = 0;
        int writesKept = 0;
        int errorsWhilePowerOff = 0;
        int settingsBehind = 0;
        int cutsInStartUp = 0;
        int keyed = 0;
        quint64 operationsKeying = 0;
    };

    PowerCutVfs* m_vfs = nullptr;
    QTemporaryDir m_dir;
    QString m_storage;
    QString m_settings;
    QString m_database;
    QList<Reported> m_reported;
    QRandomGenerator m_random;
    QDateTime m_clock = QDateTime::currentDateTime();
    Figures m_figures;
    qint64 m_logRows = 0;

    static QtMessageHandler& previousHandler()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }

    // The core writes every log entry to the debug output: thousands of lines here.
    static void withoutDebugOutput(QtMsgType type, const QMessageLogContext& context,
                                   const QString& message)
    {
        if (type != QtDebugMsg) {
            previousHandler()(type, context, message);
        }
    }

    static QString singleText(sqlite3* db, const char* sql)
    {
        return StoredObservations::singleText(db, sql);
    }
    static bool isStored(sqlite3* db, const Reported& observation)
    {
        return StoredObservations::isStored(db, observation);
    }

    static void sendFix()
    {
        LocationHandler::Location fix;
        fix.latitude = 57.1;
        fix.longitude = -170.2;
        fix.timestamp = QDateTime::currentSecsSinceEpoch();
        LocationHandler::instance()->locationReceived(fix);
    }

    // Keys Ctrl+1, 3, Return. True, with the observation's date, time and record number,
    // when the core reported it stored while the power was still on.
    bool keyObservation(AppCore& core, Reported* observation)
    {
        QString storedAt;
        bool reportedWithPower = false;
        const QMetaObject::Connection stored =
            connect(&core.lifecycle(), &ObservationLifecycle::displayObservationPoint, this,
                    [&](const QString&, const QString&, const QString&, const QString&,
                        const QString&, const QString& timestamp) {
                        storedAt = timestamp;
                        reportedWithPower = !m_vfs->powerIsOff();
                    });
        // An observer's pace, at times two in one second (the later moves on a second).
        m_clock = m_clock.addSecs(m_random.bounded(4));
        HotkeyEngine& keys = core.hotkeyEngine();
        keys.processKey(QStringLiteral("Ctrl+1"));
        const int record = core.settings().record();
        keys.processKey(QStringLiteral("3"));
        keys.processKey(QStringLiteral("Return"));
        disconnect(stored);
        const QStringList moment = storedAt.split(QLatin1Char(' '));
        if (core.lifecycle().saveFailed() || !reportedWithPower || moment.size() != 2) {
            return false;
        }
        *observation = {moment.at(0), moment.at(1), record};
        return true;
    }

    // From the moment the power fails, what the core does never reaches the disk: its
    // errors then (if any) are counted, not failures.
    void countEntries(RunningCore& running, int* loggedWithPower)
    {
        connect(&running.core.log(), &DiagnosticLog::entryLogged, this,
                [this, loggedWithPower](const QString& level, const QString&) {
                    if (!m_vfs->powerIsOff()) {
                        ++*loggedWithPower;
                    } else if (level == QLatin1String("ERROR")) {
                        ++m_figures.errorsWhilePowerOff;
                    }
                });
        m_vfs->setCutHandler([this, &running] {
            disconnect(&running.core.log(), &DiagnosticLog::entryLogged, &running.guard, nullptr);
        });
    }

    // Starts the core on the database as the program does, with a fix.
    std::unique_ptr<RunningCore> start(int* loggedWithPower)
    {
        auto running = std::make_unique<RunningCore>(m_storage, m_settings);
        countEntries(*running, loggedWithPower);
        running->core.lifecycle().setClock([this] { return m_clock; });
        running->core.runStartupWork();
        sendFix();
        return running;
    }

    // Started with the power on, the core has logged no ERROR and stores the first
    // observation keyed.
    void keyFirst(RunningCore& running)
    {
        QVERIFY2(running.guard.clean(), running.guard.report().constData());
        Reported first;
        QVERIFY2(keyObservation(running.core, &first),
                 "the first observation after start-up was not stored");
        m_reported.append(first);
    }

    // Ends the core and closes the shared connection: nothing of the database stays open.
    void shutDown(std::unique_ptr<RunningCore>& running)
    {
        m_vfs->setCutHandler({});
        running.reset();
        DatabaseConnection(m_storage).close();
    }

    // The settings file is written without waiting for the disk too: after some cuts it
    // is the one from before the round, and the record numbers must still go on.
    void maybeLoseSettings(const QString& settingsBefore)
    {
        if (settingsBefore.isEmpty() || m_random.bounded(2) == 0) {
            return;
        }
        QFile::remove(m_settings);
        QVERIFY(QFile::copy(settingsBefore, m_settings));
        ++m_figures.settingsBehind;
    }

    QString keepSettings()
    {
        const QString copy = m_settings + QStringLiteral(".before");
        QFile::remove(copy);
        return QFile::copy(m_settings, copy) ? copy : QString();
    }

    // The database as the disk holds it: sound, every reported observation there, no
    // record number twice; counts the log entries lost since the last look. The look
    // leaves the files as they are (no checkpoint at the close, the write-ahead log stays):
    // the program then starts on what the power cut left, not on a tidied database.
    void verifyDatabase(const QString& context, int loggedWithPower)
    {
        const quint64 operationsBefore = m_vfs->operations();
        sqlite3* db = nullptr;
        QCOMPARE(
            sqlite3_open_v2(m_database.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const QString integrity = singleText(db, "PRAGMA integrity_check");
        // A power cut while the first start-up created the database may leave it empty.
        const bool hasTable = singleText(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                             "'table' AND name = 'observations'") == "1";
        const QString duplicates =
            singleText(db, "SELECT COUNT(*) FROM (SELECT record FROM observations WHERE type = "
                           "'USER' GROUP BY record HAVING COUNT(*) > 1)");
        QList<Reported> missing;
        for (const Reported& observation : std::as_const(m_reported)) {
            if (!isStored(db, observation)) {
                missing.append(observation);
            }
        }
        const qint64 users =
            singleText(db, "SELECT COUNT(*) FROM observations WHERE type = 'USER'").toLongLong();
        const qint64 logRows = singleText(db, "SELECT COUNT(*) FROM log").toLongLong();
        QCOMPARE(sqlite3_close(db), SQLITE_OK);
        QCOMPARE(m_vfs->operations(), operationsBefore);

        QVERIFY2(integrity == QLatin1String("ok"),
                 qPrintable(context + QStringLiteral(": ") + integrity));
        for (const Reported& observation : std::as_const(missing)) {
            QFAIL(qPrintable(QStringLiteral("%1: %2 %3 record %4 was reported stored")
                                 .arg(context, observation.date, observation.time)
                                 .arg(observation.record)));
        }
        QVERIFY2(duplicates == QLatin1String(hasTable ? "0" : ""),
                 qPrintable(context + QStringLiteral(": a record number given twice")));
        m_figures.reported = static_cast<int>(m_reported.size());
        m_figures.found = static_cast<int>(users);
        m_figures.logged += loggedWithPower;
        m_figures.logLost +=
            static_cast<int>(qMax<qint64>(m_logRows + loggedWithPower - logRows, 0));
        m_logRows = logRows;
    }

    // Commits one row at the synchronous level, cuts the power and counts the rows the
    // disk kept (the table is emptied durably first).
    int rowsAfterCut(const QString& path, const char* synchronous)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        sqlite3_exec(db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; CREATE TABLE IF NOT "
                     "EXISTS t (x); DELETE FROM t",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, QByteArray("PRAGMA synchronous = ").append(synchronous).constData(),
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr);
        m_vfs->cutNow();
        sqlite3_close(db);
        PowerCutVfs::Outcome outcome;
        if (!m_vfs->restorePower(m_random, PowerCutVfs::Loss::AllUnsynced, false, &outcome)) {
            return -1;
        }
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const int rows = singleText(db, "SELECT COUNT(*) FROM t").toInt();
        sqlite3_close(db);
        return rows;
    }

    // One round: start, one sure observation, then keying until the power fails; the
    // power back on, the database as the disk holds it is checked.
    void cutOnce(int cut)
    {
        int loggedWithPower = 0;
        // Now and then the power fails while the program starts.
        const bool duringStartUp = m_random.bounded(8) == 0;
        if (duringStartUp) {
            m_vfs->armCut(m_random.bounded(1, operationsToCutInStartUpAtMost));
        }
        std::unique_ptr<RunningCore> running = start(&loggedWithPower);
        QString settingsBefore;
        if (m_vfs->powerIsOff()) {
            ++m_figures.cutsInStartUp;
        } else if (!duringStartUp) {
            keyFirst(*running);
            if (QTest::currentTestFailed()) {
                return;
            }
            settingsBefore = keepSettings();
            m_vfs->armCut(m_random.bounded(1, operationsToCutAtMost));
        }
        const quint64 operationsBefore = m_vfs->operations();
        for (int keyed = 0; keyed < observationsPerRoundAtMost && !m_vfs->powerIsOff(); ++keyed) {
            ++m_figures.keyed;
            Reported observation;
            if (keyObservation(running->core, &observation)) {
                m_reported.append(observation);
            }
            QCoreApplication::processEvents(); // timers: the settings file, held log entries
        }
        m_figures.operationsKeying += m_vfs->operations() - operationsBefore;
        m_vfs->cutNow();
        shutDown(running);
        QCOMPARE(m_vfs->openFiles(), 0);
        maybeLoseSettings(settingsBefore);
        const auto loss = m_random.bounded(2) == 0 ? PowerCutVfs::Loss::AllUnsynced
                                                   : PowerCutVfs::Loss::SomeUnsynced;
        PowerCutVfs::Outcome outcome;
        QVERIFY(m_vfs->restorePower(m_random, loss, m_random.bounded(2) == 1, &outcome));
        ++m_figures.cuts;
        m_figures.torn += outcome.torn ? 1 : 0;
        m_figures.unsyncedWrites += outcome.unsyncedWrites;
        m_figures.writesKept += outcome.writesKept;
        verifyDatabase(QStringLiteral("cut %1").arg(cut), loggedWithPower);
    }

private slots:
    void initTestCase()
    {
        // Before the first connection opens: every connection goes through the VFS.
        m_vfs = &PowerCutVfs::install();
        QVERIFY(m_dir.isValid());
        m_storage = m_dir.filePath(QStringLiteral("storage"));
        m_settings = m_dir.filePath(QStringLiteral("settings.ini"));
        m_database = DatabaseConnection(m_storage).filePath();
        previousHandler() = qInstallMessageHandler(withoutDebugOutput);
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler()); }

    // The VFS itself: a commit that did not wait for the disk is gone after a power cut,
    // one that did stays.
    void onlySyncedCommitsOutliveTheCut()
    {
        const QString path = m_dir.filePath(QStringLiteral("model.db"));
        QCOMPARE(rowsAfterCut(path, "OFF"), 0);
        QCOMPARE(rowsAfterCut(path, "NORMAL"), 0);
        QCOMPARE(rowsAfterCut(path, "FULL"), 1);
    }

    void everyReportedObservationSurvivesPowerCuts()
    {
        // POWER_CUT_SEED repeats a run.
        bool seeded = false;
        const quint32 given = qEnvironmentVariable("POWER_CUT_SEED").toUInt(&seeded);
        const quint32 seed = seeded ? given : QRandomGenerator::global()->generate();
        m_random.seed(seed);
        qInfo("random seed %u", seed);
        QElapsedTimer elapsed;
        elapsed.start();
        for (int cut = 0; cut < cuts; ++cut) {
            cutOnce(cut);
            if (QTest::currentTestFailed()) {
                qInfo("random seed %u, failed at cut %d", seed, cut);
                return;
            }
        }
        // The program starts once more on the last cut's result, stores, and ends.
        int loggedWithPower = 0;
        std::unique_ptr<RunningCore> running = start(&loggedWithPower);
        keyFirst(*running);
        QVERIFY(!QTest::currentTestFailed());
        shutDown(running);
        verifyDatabase(QStringLiteral("after the last cut"), loggedWithPower);

        const Figures& f = m_figures;
        qInfo("%d power cuts (%d of them during start-up) in %.1f s: %d observations reported "
              "stored, %d found; %d of %d "
              "log entries lost; %d torn writes; %d unsynced writes, %d of them let through; "
              "the settings file behind %d times; %d ERROR entries while the power was off; "
              "%.1f counted writes and syncs per keyed observation",
              f.cuts, f.cutsInStartUp, elapsed.elapsed() / 1000.0, f.reported, f.found, f.logLost,
              f.logged, f.torn, f.unsyncedWrites, f.writesKept, f.settingsBehind,
              f.errorsWhilePowerOff, f.keyed == 0 ? 0.0 : double(f.operationsKeying) / f.keyed);
    }
};

QTEST_GUILESS_MAIN(TestPowerCut)
#include "tst_PowerCut.moc"
