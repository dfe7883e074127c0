/*
 * Tests the location relay against a position source the test creates and drives by hand. In init,
 * each test installs a factory that builds a ControlledSource and records it in made, so a test
 * can count the sources a start created and push fixes or errors into them. The relay is a shared
 * singleton, so cleanup stops tracking after every test and no running source leaks into the next.
 * PositionHub wraps that same relay to start and stop the internal GPS, and MessageCapture gathers
 * the printed warnings that the error tests compare.
 */
#include "MessageCapture.h"
#include "position/LocationHandler.h"
#include "position/PositionHub.h"

#include <QGeoPositionInfoSource>
#include <QSignalSpy>
#include <QtTest>

// A position source under the test's control, standing in for the platform's.
class ControlledSource : public QGeoPositionInfoSource
{
    Q_OBJECT

public:
    explicit ControlledSource(QObject* parent) : QGeoPositionInfoSource(parent) {}

    // The source's own time is passed through, but the first test shows the relay ignores it and
    // stamps the fix with the current clock.
    void deliver(double latitude, double longitude, const QDateTime& when)
    {
        emit positionUpdated(QGeoPositionInfo(QGeoCoordinate(latitude, longitude), when));
    }
    void fail(Error error) { emit errorOccurred(error); }

    // running follows startUpdates and stopUpdates, and interval keeps the last value from
    // setUpdateInterval, so tests can check what the relay asked for.
    bool running = false;
    int interval = 0;

    void setUpdateInterval(int msec) override { interval = msec; }
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override
    {
        return AllPositioningMethods;
    }
    int minimumUpdateInterval() const override { return 100; }
    Error error() const override { return NoError; }
    void startUpdates() override { running = true; }
    void stopUpdates() override { running = false; }
    void requestUpdate(int) override {}
};

class TestLocationHandler : public QObject
{
    Q_OBJECT

    LocationHandler* relay = LocationHandler::instance();
    // Built over the same singleton, so hub calls and direct relay calls reach the same factory
    // and sources.
    PositionHub hub{*relay};
    QList<ControlledSource*> made;

private slots:
    void init()
    {
        // The singleton outlives each test, so the list is emptied here and the factory refills
        // it.
        made.clear();
        relay->setPositionSourceFactory([this](QObject* parent) {
            auto* source = new ControlledSource(parent);
            made << source;
            return source;
        });
    }

    void cleanup() { relay->stopTrackingDeviceLocation(); }

    void updatesBecomeFixesStampedWithTheClock()
    {
        QSignalSpy fixes(relay, &LocationHandler::locationChanged);
        hub.startInternalGPS();
        QCOMPARE(made.size(), 1);
        QVERIFY(made.first()->running);
        // 2000 ms is the update interval that starting the internal GPS requests.
        QCOMPARE(made.first()->interval, 2000);

        const qint64 before = QDateTime::currentSecsSinceEpoch();
        // The fix is three days old, yet its timestamp must fall between before and now, so it is
        // stamped when it arrives.
        made.first()->deliver(57.1, -170.2, QDateTime::currentDateTimeUtc().addDays(-3));
        QCOMPARE(fixes.count(), 1);
        const auto location = fixes.first().first().value<LocationHandler::Location>();
        QVERIFY(!location.invalid);
        QCOMPARE(location.latitude, 57.1);
        QCOMPARE(location.longitude, -170.2);
        // -999.0f is the speed recorded for a fix that carries no speed.
        QCOMPARE(location.speed, -999.0f);
        QVERIFY(location.timestamp >= before &&
                location.timestamp <= QDateTime::currentSecsSinceEpoch());
        QCOMPARE(hub.currentPosition(), QGeoCoordinate(57.1, -170.2));

        hub.stopInternalGPS();
        QVERIFY(!made.first()->running);
        // Once stopped, the old source's fixes no longer reach locationChanged, so the count stays
        // at 1.
        made.first()->deliver(58.0, -171.0, QDateTime::currentDateTimeUtc());
        QCOMPARE(fixes.count(), 1);
    }

    void accessErrorStopsFollowingAndANewStartMakesANewSource()
    {
        QSignalSpy fixes(relay, &LocationHandler::locationChanged);
        relay->trackDeviceLocation();
        ControlledSource* first = made.last();
        MessageCapture output;
        // An access error drops the source: it is stopped, positionSource becomes null and its
        // later fixes are ignored.
        first->fail(QGeoPositionInfoSource::AccessError);
        QVERIFY(output.contains("Geolocation Error: Access Denied. Geolocation might be disabled "
                                "in system settings or for this UID."));
        QVERIFY(!first->running);
        QCOMPARE(relay->positionSource(), nullptr);
        first->deliver(1.0, 2.0, QDateTime::currentDateTimeUtc());
        QCOMPARE(fixes.count(), 0);

        // Stopping when no source is left must pass quietly.
        hub.stopInternalGPS(); // nothing left to stop
        // A new start asks the factory again instead of reusing the dropped source.
        relay->trackDeviceLocation();
        QCOMPARE(made.size(), 2);
        QVERIFY(made.last() != first);
        made.last()->deliver(1.0, 2.0, QDateTime::currentDateTimeUtc());
        QCOMPARE(fixes.count(), 1);
    }

    // Starting twice follows the second source only: the first is stopped, its fixes
    // no longer count.
    void aSecondStartStopsTheFirstSource()
    {
        QSignalSpy fixes(relay, &LocationHandler::locationChanged);
        relay->trackDeviceLocation();
        relay->trackDeviceLocation();
        QCOMPARE(made.size(), 2);
        QVERIFY(!made.first()->running);
        QVERIFY(made.last()->running);
        made.first()->deliver(1.0, 2.0, QDateTime::currentDateTimeUtc());
        QCOMPARE(fixes.count(), 0);
        made.last()->deliver(1.0, 2.0, QDateTime::currentDateTimeUtc());
        QCOMPARE(fixes.count(), 1);
    }

    void otherErrorsOnlyWarn()
    {
        relay->trackDeviceLocation();
        MessageCapture output;
        // These errors only print a warning, and the source keeps running as the relay's source.
        made.last()->fail(QGeoPositionInfoSource::ClosedError);
        made.last()->fail(QGeoPositionInfoSource::UnknownSourceError);
        QCOMPARE(
            output.lines(),
            QStringList({"Geolocation Error: The location source was closed.",
                         "Geolocation Error: An unknown error occurred (UnknownSourceError)"}));
        QVERIFY(made.last()->running);
        QCOMPARE(relay->positionSource(), made.last());
    }

    void noLocationServiceIsReported()
    {
        // A factory returning nullptr stands for a platform with no positioning, and a start then
        // only prints the message.
        relay->setPositionSourceFactory([](QObject*) { return nullptr; });
        MessageCapture output;
        relay->trackDeviceLocation();
        QVERIFY(output.contains("What a bummer. No internal GPS to access"));
    }

    void recordsTravelThroughQueuedConnections()
    {
        QObject receiver;
        LocationHandler::Location received;
        // Starting as invalid proves that the final check sees the flag copied from sent.
        received.invalid = true;
        connect(
            relay, &LocationHandler::locationChanged, &receiver,
            [&received](LocationHandler::Location location) { received = location; },
            Qt::QueuedConnection);
        LocationHandler::Location sent;
        sent.latitude = 12.5;
        sent.longitude = -45.25;
        sent.speed = 7.5f;
        sent.timestamp = 1234;
        relay->locationReceived(sent);
        // The queued connection delivers through the event loop, which QTRY_COMPARE runs until the
        // lambda has stored the record.
        QTRY_COMPARE(received.latitude, 12.5);
        QCOMPARE(received.longitude, -45.25);
        QCOMPARE(received.speed, 7.5f);
        QCOMPARE(received.timestamp, qint64(1234));
        QVERIFY(!received.invalid);
    }
};

QTEST_GUILESS_MAIN(TestLocationHandler)
#include "tst_LocationHandler.moc"
