/*
 * Checks the main window's logic without a window: the countdown's text, sound requests and log
 * entries, the choice of position source from the settings, starting the device location, track
 * logging at the set interval, and the one-time install of the sample configuration. Most tests
 * build a ShellFixture, whose settings file and database lie in a fresh temporary folder, so no
 * test sees another's state. The track-logging test uses CoreFixture instead and drives the whole
 * core with a stream of fixes. A LogGuard on the fixture's log lets each test read back the
 * entries written, by level, and judge them with clean() and report().
 */
#include "CoreFixture.h"
#include "entry/EntrySession.h"
#include "LogGuard.h"
#include "position/LocationHandler.h"
#include "position/PositionHub.h"
#include "shell/AcquisitionControl.h"
#include "shell/CountdownTimer.h"
#include "shell/PeriodicTasks.h"
#include "shell/SampleConfigInstaller.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Members are built in declaration order, and each uses those above it. The folder must exist
// before the settings file and the connection take their paths from it, and the log must exist
// before the database and the guard are handed it. Reordering the fields would give a member a
// neighbour not yet built. The constructor creates the database tables before any test body runs.
struct ShellFixture
{
    QTemporaryDir dir;
    AppSettings settings{dir.filePath("settings.ini")};
    DatabaseConnection connection{dir.path()};
    DiagnosticLog log{connection};
    ObservationDatabase database{connection, log};
    // Watches the fixture's log, so a test can read the entries back by level with messages() and
    // judge the whole run with clean() and report().
    LogGuard guard{log};
    ShellFixture() { database.dbInit(); }
};

class TestMainWindowControl : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a number of seconds with the minutes-and-seconds text expected. The last row
    // shows that the minutes are not held to two digits: 6001 s is 100 min and 1 s, so "100:01".
    void minutesAndSeconds_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("two minutes") << 120 << "02:00";
        QTest::newRow("65") << 65 << "01:05";
        QTest::newRow("one") << 1 << "00:01";
        QTest::newRow("over 99 minutes") << 6001 << "100:01";
    }

    void minutesAndSeconds()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(CountdownTimer::secondsToMMSS(seconds), text);
    }

    // A countdown of seven seconds, one second off at each tick(). One tick gives 00:06. A second
    // gives 00:05, and nearlyDone() turns true. Four more reach 00:01, and the seventh tick ends
    // the run: one playRequested signal, one INFO entry, and the countdown starts again at 00:07.
    void countdownPlaysAndStartsAgain()
    {
        ShellFixture f;
        f.settings.setStartTimerSeconds(7);
        CountdownTimer countdown(f.settings, f.log);
        QSignalSpy sound(&countdown, &CountdownTimer::playRequested);
        countdown.tick();
        QCOMPARE(countdown.text(), QString("00:06"));
        QVERIFY(!countdown.nearlyDone());
        countdown.tick();
        QVERIFY(countdown.nearlyDone()); // red from five seconds down
        for (int i = 0; i < 4; ++i) {
            countdown.tick();
        }
        QCOMPARE(countdown.text(), QString("00:01"));
        countdown.tick();
        QCOMPARE(sound.count(), 1);
        QCOMPARE(countdown.text(), QString("00:07"));
        QCOMPARE(f.guard.messages("INFO"), QStringList({"main timerTimer: playing timer sound"}));
        // The same entry is also the log's current message text.
        QCOMPARE(f.log.messageText(), QString("main timerTimer: playing timer sound"));

        f.settings.setStartTimerSeconds(30); // the running countdown goes on
        // A tick after the change still counts down from the old start of 7, giving 6. Only
        // resetTimer() takes the new 30 seconds.
        countdown.tick();
        QCOMPARE(countdown.timerSeconds(), 6);
        countdown.resetTimer();
        QCOMPARE(countdown.timerSeconds(), 30);
    }

    // With the sound switched off, a one-second countdown ends on its first tick with no signal
    // and no log entry at all, and starts again at 1.
    void silentCountdownLogsNothing()
    {
        ShellFixture f;
        f.settings.setStartTimerSeconds(1);
        f.settings.setPlayTimerSound(false);
        CountdownTimer countdown(f.settings, f.log);
        QSignalSpy sound(&countdown, &CountdownTimer::playRequested);
        countdown.tick();
        QCOMPARE(sound.count(), 0);
        QVERIFY(f.guard.entries().isEmpty());
        QCOMPARE(countdown.timerSeconds(), 1);
    }

    // Without an audio device the countdown asks for no sound and does not say "playing"
    // at every end: one warning in the run; Test Sound is answered each time.
    void noAudioDeviceIsOneWarningPerRun()
    {
        ShellFixture f;
        f.settings.setStartTimerSeconds(1);
        CountdownTimer countdown(f.settings, f.log);
        // The check is replaced, so the test runs as if no audio device were present, whatever the
        // machine has.
        countdown.setAudioOutputCheck([] { return false; });
        QSignalSpy sound(&countdown, &CountdownTimer::playRequested);
        // Three ends of a one-second countdown. The warning is written for the first end and not
        // for the two after it.
        for (int end = 0; end < 3; ++end) {
            countdown.tick();
        }
        QCOMPARE(sound.count(), 0);
        QCOMPARE(f.guard.messages("INFO"), QStringList());
        QCOMPARE(f.guard.messages("WARNING"),
                 QStringList({CountdownTimer::noAudioOutputWarning()}));
        // testSound() writes the warning again even after the countdown's one, so the count rises
        // to two.
        countdown.testSound();
        QCOMPARE(sound.count(), 0);
        QCOMPARE(f.guard.messages("WARNING").size(), 2);
        QCOMPARE(countdown.timerSeconds(), 1); // the countdown goes on
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    // A sound that cannot play (no audio device, a missing file) is a warning once per run
    // and per failure; the repeats at every countdown stay out of the status line.
    void soundFailureIsAWarningOnce()
    {
        ShellFixture f;
        CountdownTimer countdown(f.settings, f.log);
        const QString missing =
            "main timerDone: cannot play timer sound \"file:///x.wav\": No such file (error 1)";
        // The same file with the same error, reported three times, is one WARNING and two DEBUG
        // entries. A different file with its own error and code is a second warning.
        countdown.reportSoundError("file:///x.wav", "No such file", 1);
        countdown.reportSoundError("file:///x.wav", "No such file", 1);
        countdown.reportSoundError("file:///y.wav", "No audio device", 3);
        countdown.reportSoundError("file:///x.wav", "No such file", 1);
        QCOMPARE(f.guard.messages("WARNING"),
                 QStringList({missing, "main timerDone: cannot play timer sound "
                                       "\"file:///y.wav\": No audio device (error 3)"}));
        // The second and fourth reports of x.wav go to DEBUG with the same text as the warning.
        QCOMPARE(f.guard.messages("DEBUG").count(missing), 2);
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    // The rows show the order in which the settings decide. A serial choice with a port wins over
    // the internal and network flags. Serial without a port means a search, even with TCP set.
    // Without serial, internal wins over TCP, and TCP over UDP. With nothing chosen, the search is
    // what is left.
    void gpsSource_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("internal");
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<bool>("udp");
        QTest::addColumn<AcquisitionControl::Source>("source");

        using S = AcquisitionControl::Source;
        QTest::newRow("chosen serial port")
            << true << "ttyUSB0" << true << true << false << S::SerialPort;
        QTest::newRow("serial, no port: search")
            << true << "" << false << true << false << S::SerialSearch;
        QTest::newRow("device location")
            << false << "ttyUSB0" << true << true << false << S::DeviceLocation;
        QTest::newRow("TCP") << false << "" << false << true << true << S::Tcp;
        QTest::newRow("UDP") << false << "" << false << false << true << S::Udp;
        QTest::newRow("nothing: search")
            << false << "" << false << false << false << S::SerialSearch;
    }

    void gpsSource()
    {
        QFETCH(bool, serial);
        QFETCH(QString, port);
        QFETCH(bool, internal);
        QFETCH(bool, tcp);
        QFETCH(bool, udp);
        QFETCH(AcquisitionControl::Source, source);

        ShellFixture f;
        f.settings.setSerialGPS(serial);
        f.settings.setSelectedSerialPort(port);
        f.settings.setInternalGPS(internal);
        f.settings.setTcpSelected(tcp);
        f.settings.setUdpSelected(udp);
        EntrySession session;
        // The hub is built on the process-wide LocationHandler instance, as the core builds it.
        PositionHub hub(*LocationHandler::instance());
        AcquisitionControl control(f.settings, session, hub);
        QCOMPARE(control.chosenSource(), source);
    }

    void internalGpsFollowsItsSettingWhileAcquiring()
    {
        int made = 0;
        // The factory only counts the calls and returns no source, so the test sees each attempt
        // to start the device location without a device being needed.
        LocationHandler::instance()->setPositionSourceFactory([&made](QObject*) {
            ++made;
            return nullptr;
        });
        ShellFixture f;
        EntrySession session;
        PositionHub hub(*LocationHandler::instance());
        AcquisitionControl control(f.settings, session, hub);

        // The hub and control exist now, so a change of the setting reaches them. Acquisition is
        // still off here.
        f.settings.setInternalGPS(true); // acquisition is off: nothing starts
        QCOMPARE(made, 0);
        // Switched off first, so that turning it on again is a real change of value while
        // acquiring.
        f.settings.setInternalGPS(false);
        session.setAcquisitionMode(true);
        f.settings.setInternalGPS(true);
        QCOMPARE(made, 1);
    }

    // In acquisition mode, with fixes arriving, a track point is stored on every beat of
    // the track-log timer.
    void acquisitionStoresTrackPointsAtTheInterval()
    {
        CoreFixture f;
        // Set to one second before the start-up work, so the track-log timer starts with that
        // interval.
        f.core.settings().setTrackLogInterval(1);
        f.core.runStartupWork();
        f.core.session().setAcquisitionMode(true);
        // A fix every 200 ms, each stamped with the current time. At every beat of the track-log
        // timer a fresh position is therefore at hand.
        QTimer fixes;
        fixes.setInterval(200);
        connect(&fixes, &QTimer::timeout, [] {
            LocationHandler::Location fix;
            fix.latitude = 57.1;
            fix.longitude = -170.2;
            fix.timestamp = QDateTime::currentSecsSinceEpoch();
            LocationHandler::instance()->locationReceived(fix);
        });
        fixes.start();
        QSqlQuery query(f.core.database().connection().open().value());
        QStringList times;
        // The stored GPS rows are read again on each try until at least three exist, allowing up
        // to 15 s on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                times.clear();
                query.exec("SELECT time FROM observations WHERE type = 'GPS' ORDER BY date, time");
                while (query.next()) {
                    times << query.value(0).toString();
                }
                return times.size() >= 3;
            }(),
            15000);
        // Consecutive points are compared by their time of day. Each pair must lie 1 to 5 seconds
        // apart: 10:00:01 then 10:00:02 gives 1. The upper bound leaves room for a late beat under
        // load.
        for (qsizetype i = 1; i < times.size(); ++i) {
            const int apart =
                QTime::fromString(times.at(i - 1)).secsTo(QTime::fromString(times.at(i)));
            QVERIFY2(apart >= 1 && apart <= 5, qPrintable(times.join(" ")));
        }
    }

    void trackLogIntervalChangesAtOnce()
    {
        ShellFixture f;
        PositionHub hub(*LocationHandler::instance());
        PeriodicTasks tasks(f.settings, hub);
        // A fresh settings file gives a 10 s interval, read back as 10000 ms.
        QCOMPARE(tasks.trackLogIntervalMs(), 10000);
        f.settings.setTrackLogInterval(3);
        // Three seconds set are read back as 3000 ms at once, without restarting anything.
        QCOMPARE(tasks.trackLogIntervalMs(), 3000);
    }

    void sampleConfigurationIsInstalledOnce()
    {
        QTemporaryDir data;
        QString error;
        // The first call into an empty folder copies nine files and reports no error.
        const QStringList first = SampleConfigInstaller::installIfMissing(data.path(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(first.size(), 9);
        QVERIFY(QFile::exists(data.filePath("config/esasCampaign.json")));
        QVERIFY(QFile::exists(data.filePath("config/speciesNames.json")));
        QVERIFY(QFile::exists(data.filePath("config/hotkeys.json")));
        QVERIFY(QFile::exists(data.filePath("sounds/hawk_call_2x.wav")));
        // The copies must be writable, so the observer can change them.
        QVERIFY(QFileInfo(data.filePath("config/hotkeys.json")).isWritable());

        // The observer's own files are never overwritten, even when some are missing.
        QFile own(data.filePath("config/hotkeys.json"));
        own.open(QIODevice::WriteOnly | QIODevice::Truncate);
        own.write("{}");
        own.close();
        // Removing userLists.json does not bring a second install. The empty list shows nothing
        // was copied, and the edited hotkeys keep their "{}".
        QFile::remove(data.filePath("config/userLists.json"));
        QVERIFY(SampleConfigInstaller::installIfMissing(data.path(), &error).isEmpty());
        own.open(QIODevice::ReadOnly);
        QCOMPARE(own.readAll(), QByteArray("{}"));
    }
};

// A main without a GUI: these tests need an event loop and timers, but no window.
QTEST_GUILESS_MAIN(TestMainWindowControl)
#include "tst_MainWindowControl.moc"
