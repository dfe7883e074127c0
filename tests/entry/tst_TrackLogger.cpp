/*
 * Exercises the track logger on the real position hub, feeding it fixes and calling
 * submitTrackPoint once per tick under a clock the test moves. TrackFixture points both the
 * logger's and the hub's clocks at one shared now, turns acquisition on, marks the map view loaded
 * and sets the record counter to 100. Each test then reads the stored GPS rows, the record
 * counter, the log guard and the hub's and logger's signals to see what a tick stored, drew or
 * reported.
 */
#include "EngineFixture.h"
#include "entry/TextFormats.h"
#include "entry/TrackLogger.h"
#include "store/ObservationRow.h"

#include <QSignalSpy>
#include <QtTest>

// Track logging over the real hub, fed with fixes, under a clock the test moves.
struct TrackFixture : EngineFixture
{
    TrackLogger logger{
        TrackLogger::Parts{settings, session, surveyFields, userFields, database, position, log}};

    TrackFixture()
    {
        // The logger reads now as a date-time and the hub as seconds since the epoch, so advancing
        // now moves both together.
        logger.setClock([this] { return now; });
        position.setClock([this] { return now.toSecsSinceEpoch(); });
        session.setAcquisitionMode(true);
        logger.setMapViewLoaded(true);
        settings.setRecord(100);
    }

    // A fix at the current moment, `age` seconds old.
    void fix(double latitude, double longitude, int age = 0)
    {
        LocationHandler::Location location;
        location.latitude = latitude;
        location.longitude = longitude;
        location.speed = 9.5f;
        // An age of a seconds gives a timestamp a seconds before now; 0 stamps the fix at now.
        location.timestamp = now.toSecsSinceEpoch() - age;
        position.positionChanged(location);
    }
};

class TestTrackLogger : public QObject
{
    Q_OBJECT

private slots:
    void acquisitionOffStoresNothingButChecksTheStatus()
    {
        TrackFixture f;
        f.session.setAcquisitionMode(false);
        f.position.isReceivingLocations(); // no fix yet
        f.fix(57.0, -170.0);
        QSignalSpy status(&f.position, &PositionHub::GPSStatusChanged);
        // The spy is attached after the fix, so the single signal counted comes from the tick,
        // which evaluates the status even with acquisition off.
        f.logger.submitTrackPoint();
        QCOMPARE(status.count(), 1); // evaluated on the tick
        QVERIFY(f.rows("GPS").isEmpty());
        QCOMPARE(f.settings.record(), 100);
    }

    // Fixes stopped arriving 70 seconds ago: nothing is stored, whatever time the last
    // fix carried.
    // Two ticks within one second (a late tick, then a prompt one) store one point and
    // report no error.
    void twoTicksInOneSecondStoreOnePoint()
    {
        TrackFixture f;
        f.fix(57.0, -170.0);
        f.logger.submitTrackPoint();
        // The second tick falls in the same second as the first and adds no row; one second later
        // a tick stores again.
        f.logger.submitTrackPoint();
        QCOMPARE(f.rows("GPS").size(), 1);
        QVERIFY2(f.guard.clean(), f.guard.report());
        f.now = f.now.addSecs(1);
        f.fix(57.0, -170.0);
        f.logger.submitTrackPoint();
        QCOMPARE(f.rows("GPS").size(), 2);
    }

    // A track point keeps the quality the receiver last reported (GGA and GSA of one epoch)
    // and the fix's age at the tick, by its arrival.
    void trackPointKeepsTheFixQuality()
    {
        TrackFixture f;
        LocationHandler::Location fix;
        fix.latitude = 57.0;
        fix.longitude = -170.0;
        fix.fixQuality = 1;
        fix.satellites = 8;
        fix.hdop = 1.1;
        f.position.positionChanged(fix);
        LocationHandler::Location precision;
        // A report with hdop, pdop and fix mode but no position, fed to the handler rather than
        // the hub.
        precision.hasPosition = false;
        precision.hdop = 1.2;
        precision.pdop = 1.8;
        precision.fixMode = 3;
        LocationHandler::instance()->locationReceived(precision);
        QCOMPARE(f.position.currentPosition().latitude(), 57.0); // not moved by it
        f.now = f.now.addSecs(3);
        // Three seconds after the fix arrived: the row takes satellites and quality from the fix,
        // hdop 1.2 from the later report, and fix_age 3 from the arrival, since the fix's own
        // timestamp is never set here.
        f.logger.submitTrackPoint();
        const QList<QVariantMap> points = f.rows("GPS");
        QCOMPARE(points.size(), 1);
        QCOMPARE(points.at(0).value("fix_satellites").toInt(), 8);
        QCOMPARE(points.at(0).value("fix_hdop").toDouble(), 1.2);
        QCOMPARE(points.at(0).value("fix_quality").toInt(), 1);
        QCOMPARE(points.at(0).value("fix_age").toInt(), 3);
        QCOMPARE(f.position.pdop(), 1.8);
        QCOMPARE(f.position.fixMode(), 3);
    }

    void staleFixStoresNothing()
    {
        TrackFixture f;
        f.fix(57.0, -170.0);
        // Seventy seconds without a fix: no row, and the record counter stays at 100, unlike the
        // near-zero case below, which moves it to 101.
        f.now = f.now.addSecs(70);
        f.logger.submitTrackPoint();
        QVERIFY(f.rows("GPS").isEmpty());
        QCOMPARE(f.settings.record(), 100);
    }

    void positionNearZeroOnlyAdvancesTheRecord()
    {
        TrackFixture f;
        // A latitude of 0.00005 degrees stores no row, but the record counter still goes from 100
        // to 101.
        f.fix(0.00005, 12.3);
        f.logger.submitTrackPoint();
        QVERIFY(f.rows("GPS").isEmpty());
        QCOMPARE(f.settings.record(), 101);
    }

    void oneMinuteOfFixesGivesSixPoints()
    {
        TrackFixture f;
        f.surveyFields.setVessel("Tiglax");
        f.surveyFields.setBeaufort("4");
        QSignalSpy drawn(&f.position, &PositionHub::coordinateAdded);
        // Six ticks 10 s apart, each fix 0.001 degrees further north; the rows get records 101 to
        // 106 and clock times 10 s apart from the fixture's starting time.
        for (int tick = 0; tick < 6; ++tick) {
            f.fix(57.0 + tick * 0.001, -170.0);
            f.logger.submitTrackPoint();
            f.now = f.now.addSecs(10);
        }
        const QList<QVariantMap> points = f.rows("GPS");
        QCOMPARE(points.size(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(points.at(i).value("record").toInt(), 101 + i);
            QCOMPARE(points.at(i).value("time").toString(),
                     QTime(10, 15, 3).addSecs(10 * i).toString("HH:mm:ss"));
        }
        const QVariantMap first = points.first();
        QCOMPARE(first.value("vessel").toString(), QString("Tiglax"));
        QCOMPARE(first.value("beaufort").toInt(), 4);
        QCOMPARE(first.value("on_off_transect").toString(), QString("OFF"));
        QVERIFY(first.value("species").isNull());
        QVERIFY(first.value("trip_id").isNull());
        QVERIFY(first.value("gps_time").toString().startsWith("2026-07-14T10:15:03"));
        QCOMPARE(drawn.count(), 6); // every point more than 5 s after the last drawn
        // The sixth fix is at 57.005, compared after a round trip through float as the hub sends
        // single-precision coordinates.
        QCOMPARE(drawn.last().at(0).toDouble(), double(57.005f)); // single precision
    }

    void trackNotDrawnWhenSwitchedOff()
    {
        TrackFixture f;
        f.settings.setDrawMapTrack(false);
        QSignalSpy drawn(&f.position, &PositionHub::coordinateAdded);
        f.fix(57.0, -170.0);
        f.logger.submitTrackPoint();
        QCOMPARE(f.rows("GPS").size(), 1);
        QCOMPARE(drawn.count(), 0);
    }

    void shortIntervalDrawsEveryOtherPoint()
    {
        TrackFixture f;
        QSignalSpy drawn(&f.position, &PositionHub::coordinateAdded);
        for (int tick = 0; tick < 6; ++tick) {
            f.fix(57.0, -170.0 + tick * 0.001);
            f.logger.submitTrackPoint();
            f.now = f.now.addSecs(3);
        }
        QCOMPARE(f.rows("GPS").size(), 6);
        // With 3 s between ticks a point is drawn once more than 5 s have passed since the last
        // drawn: 0 yes, 3 no, 6 yes, 9 no, 12 yes, 15 no.
        QCOMPARE(drawn.count(), 3); // at 0, 6 and 12 seconds
    }

    void tilePackageViewGetsTodaysTrack()
    {
        TrackFixture f;
        f.settings.setUseTPK(true);
        f.userFields.setSpecies("NOFU");
        // The observation stored here gives the older of the two positions the view receives.
        f.lifecycle.submitObs(); // observations count as track positions too
        f.now = f.now.addSecs(10);
        QSignalSpy updates(&f.logger, &TrackLogger::tilePackageTrackUpdated);
        f.fix(57.25, -170.5);
        f.logger.submitTrackPoint();
        QCOMPARE(updates.count(), 1);
        const QVariantList coordinates = updates.first().first().toList();
        QCOMPARE(coordinates.size(), 2);
        // Each coordinate is [longitude, latitude], newest first: the fix at -170.5, 57.25 comes
        // before the observation's position.
        QCOMPARE(coordinates.first().toList().at(0).toDouble(), -170.5); // newest first, lon first
        QCOMPARE(coordinates.first().toList().at(1).toDouble(), 57.25);
    }

    // A point the table refuses (its second holds a track point written before, by an
    // earlier run say) is reported.
    void refusedPointIsReported()
    {
        TrackFixture f;
        ObservationRow earlier;
        earlier.set("date", TextFormats::localDateFromTimestamp(f.now));
        earlier.set("time", TextFormats::localTimeFromTimestamp(f.now));
        earlier.set("type", "GPS");
        // A GPS row already holds this date and time, so the tick's insert fails: the error is
        // logged, one row remains and the record counter has still moved to 101.
        QVERIFY(f.database.insertTrackPoint(earlier).ok());
        f.fix(57.0, -170.0);
        f.guard.expectError("error in submitTrackPoint: ");
        f.logger.submitTrackPoint();
        QCOMPARE(f.rows("GPS").size(), 1);
        QCOMPARE(f.settings.record(), 101);
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void clearTrackAsksTheLoadedView()
    {
        TrackFixture f;
        QSignalSpy clear(&f.logger, &TrackLogger::trackClearRequested);
        // Asked once with the view loaded and once without; only the first emits.
        f.logger.clearTrack();
        f.logger.setMapViewLoaded(false);
        f.logger.clearTrack();
        QCOMPARE(clear.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTrackLogger)
#include "tst_TrackLogger.moc"
