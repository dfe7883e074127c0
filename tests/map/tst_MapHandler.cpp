/*
 * Tests MapHandler, the hub the map views bind to, which presents a PositionHub and a
 * MapConfiguration as one object. Properties, methods and signals of either part are reached
 * through it. init builds fresh parts for each case and cleanup drops them. The PositionHub
 * follows the shared LocationHandler instance, so fixes sent to that relay reach the hub under
 * test. The cases cover forwarding, speeds that are supplied or computed, receiving status judged
 * on a settable clock, the track log and tile folder changes.
 */
#include "map/MapHandler.h"

#include <memory>

#include <QSignalSpy>
#include <QtTest>

namespace {

// Only these four fields are filled. The default speed of -999, like any negative speed in the
// rows below, makes the hub compute the speed from the previous fix instead of taking it.
LocationHandler::Location fix(double latitude, double longitude, qint64 timestamp,
                              float speed = -999.0f)
{
    LocationHandler::Location location;
    location.latitude = latitude;
    location.longitude = longitude;
    location.timestamp = timestamp;
    location.speed = speed;
    return location;
}

} // namespace

// Each case runs on a hub of its own, made over fresh parts that follow the one
// location relay.
class TestMapHandler : public QObject
{
    Q_OBJECT

    struct Parts
    {
        // Members are built in this order, and the handler comes last over the two parts above it.
        // Destruction runs in reverse, so the handler goes before its parts.
        PositionHub position{*LocationHandler::instance()};
        MapConfiguration configuration;
        MapHandler handler{position, configuration};
    };
    std::unique_ptr<Parts> parts;
    // Points into parts. cleanup clears it before freeing parts, so it never points at a freed
    // handler.
    MapHandler* hub = nullptr;

private slots:
    void init()
    {
        parts = std::make_unique<Parts>();
        hub = &parts->handler;
    }

    void cleanup()
    {
        hub = nullptr;
        parts.reset();
    }

    void theViewsShareOneHub()
    {
        // instance() returns one shared hub for all views, with one PositionHub behind it. It is
        // separate from the per-case hub built in init.
        QCOMPARE(MapHandler::instance(), MapHandler::instance());
        QCOMPARE(&MapHandler::instance()->position(), &MapHandler::instance()->position());
    }

    // Members of both parts answer and announce through the hub as one object.
    void theHubForwardsBothParts()
    {
        QSignalSpy buffers(hub, &MapHandler::bufferDistanceChanged);
        QSignalSpy recenter(hub, &MapHandler::recenterRequested);
        QSignalSpy added(hub, &MapHandler::geoJsonAdded);
        QSignalSpy moved(hub, &MapHandler::currentPositionChanged);
        // The hub's property writes the configuration's second buffer, index 1, and announces
        // bufferDistanceChanged once.
        hub->setProperty("bufferTwoRadius", 250);
        QCOMPARE(parts->configuration.bufferRadius(1), 250);
        QCOMPARE(hub->property("bufferTwoRadius").toInt(), 250);
        parts->configuration.replaceGeoJsonFile("/data/area.geojson");
        QCOMPARE(hub->geoJsonList(), QVariantList({"/data/area.geojson"}));
        QCOMPARE(added.count(), 1);
        hub->recenter();
        // The fix goes straight to the position part, and the hub must still report the move.
        parts->position.positionChanged(fix(57.0, -170.0, 1000));
        QCOMPARE(hub->currentPosition(), QGeoCoordinate(57.0, -170.0));
        QCOMPARE(buffers.count(), 1);
        QCOMPARE(recenter.count(), 1);
        QCOMPARE(moved.count(), 2); // the recenter, then the fix
    }

    void firstFixWithoutSpeedLeavesTheSpeedUnknown()
    {
        QCOMPARE(hub->currentPosition(), QGeoCoordinate(64.8401, -147.0));
        QCOMPARE(hub->vesselSpeedSource(), QString("None"));
        hub->positionChanged(fix(57.0, -170.0, 1000));
        QCOMPARE(hub->getVesselSpeed(), -999.0f);
        QCOMPARE(hub->vesselSpeedSource(), QString("None"));
        QCOMPARE(hub->currentPosition(), QGeoCoordinate(57.0, -170.0));
    }

    void speed_data()
    {
        QTest::addColumn<LocationHandler::Location>("previous");
        QTest::addColumn<LocationHandler::Location>("next");
        QTest::addColumn<double>("knots");
        QTest::addColumn<QString>("origin");

        // A supplied 0 is a real reading, not a missing one, so the source stays gps. Only the
        // speed of the newer fix decides this.
        QTest::newRow("supplied zero")
            << fix(10, 10, 100, 3.0f) << fix(10, 10.1, 101, 0.0f) << 0.0 << "gps";
        QTest::newRow("supplied") << fix(10, 10, 100, 3.0f) << fix(10, 10.1, 101, 12.5f) << 12.5
                                  << "gps";
        // 0.01 degrees of latitude is about 1112 m. Covered in one second, that is 1112 * 3600 /
        // 1852 ≈ 2161 knots.
        QTest::newRow("0.01 degrees north in one second")
            << fix(45.0, -125.0, 100, 0.0f) << fix(45.01, -125.0, 101) << 2161.0 << "calculated";
        // One degree on the equator is about 111195 m, covered in 3600 s: 111195/1852 ≈ 60.04
        // knots. The supplied -1 is ignored.
        QTest::newRow("one degree of longitude on the equator in one hour")
            << fix(0.0, 10.0, 100, 0.0f) << fix(0.0, 11.0, 3700, -1.0f) << 60.04 << "calculated";
        // When no time has passed, or the new stamp lies before the old one, the computed speed is
        // 0.
        QTest::newRow("same second")
            << fix(45.0, -125.0, 100, 0.0f) << fix(45.5, -125.0, 100) << 0.0 << "calculated";
        QTest::newRow("time stamp 0")
            << fix(45.0, -125.0, 100, 0.0f) << fix(45.5, -125.0, 0) << 0.0 << "calculated";
    }

    void speed()
    {
        QFETCH(LocationHandler::Location, previous);
        QFETCH(LocationHandler::Location, next);
        QFETCH(double, knots);
        QFETCH(QString, origin);

        hub->positionChanged(previous);
        QSignalSpy speedUpdates(hub, &MapHandler::vesselSpeedUpdated);
        QSignalSpy moves(hub, &MapHandler::currentPositionChanged);
        hub->positionChanged(next);
        QCOMPARE(speedUpdates.count(), 1);
        QCOMPARE(moves.count(), 1);
        // The tolerance is 0.1 percent of the expected speed, but at least 0.01 knots, so the
        // 0-knot rows must come out almost exactly 0.
        QVERIFY2(qAbs(hub->getVesselSpeed() - knots) <= qMax(0.01, knots * 0.001),
                 qPrintable(QString::number(hub->getVesselSpeed())));
        QCOMPARE(hub->vesselSpeedSource(), origin);
        QCOMPARE(hub->currentPosition(), QGeoCoordinate(next.latitude, next.longitude));
    }

    // Whether fixes still arrive is judged by when the last one arrived, not by the time
    // it carries: a receiver clock ahead or behind changes nothing.
    void gpsStatusFollowsTheLastArrival()
    {
        qint64 now = 1'000'000;
        // The hub reads time from this clock, so the case moves time by changing now.
        hub->setClock([&now] { return now; });
        QVERIFY(!hub->isReceivingLocations()); // no fix yet
        QSignalSpy changes(hub, &MapHandler::GPSStatusChanged);
        hub->positionChanged(fix(57.0, -170.0, 1'000'000 - 1800)); // stamped 30 minutes behind
        QCOMPARE(changes.count(), 0); // a fix alone does not evaluate the status
        QVERIFY(hub->isReceivingLocations());
        QVERIFY(hub->property("gpsStatus").toBool());
        QCOMPARE(changes.count(), 1);

        // At 59 seconds since arrival, the fix still counts as current.
        now += 59;
        QVERIFY(hub->isReceivingLocations());
        now += 1; // the last fix arrived 60 seconds ago
        QVERIFY(!hub->isReceivingLocations());
        // The second query finds the status already false and does not announce again, so there
        // are two changes in all.
        QVERIFY(!hub->isReceivingLocations());
        QCOMPARE(changes.count(), 2);

        hub->positionChanged(fix(57.0, -170.0, now + 120)); // stamped 2 minutes ahead
        QVERIFY(hub->isReceivingLocations());
        now += 30;
        QVERIFY(hub->isReceivingLocations());
    }

    void trackPointsGoFirst()
    {
        QSignalSpy added(hub, &MapHandler::coordinateAdded);
        QSignalSpy updated(hub, &MapHandler::trackLogUpdated);
        // Points are [longitude, latitude]. The newest point goes to the front of the log.
        hub->addTrackPoint({-147.6, 64.8});
        hub->addTrackPoint({-147.5, 64.9});
        hub->addTrackPoint({-147.4}); // too short: ignored

        QCOMPARE(hub->getTrackLog().first().toList(), QVariantList({-147.5, 64.9}));
        QCOMPARE(hub->getTrackLog().size(), 2);
        QCOMPARE(added.count(), 2);
        // coordinateAdded carries latitude then longitude as float, so the expected values are the
        // float roundings.
        QCOMPARE(added.last().at(0).toDouble(), double(64.9f));
        QCOMPARE(added.last().at(1).toDouble(), double(-147.5f));
        QCOMPARE(updated.count(), 0);

        QSignalSpy capChanges(hub, &MapHandler::trackVerticeCountChanged);
        hub->setMaxTrackVertices(20);
        QCOMPARE(hub->getMaxTrackVertices(), 20);
        QCOMPARE(capChanges.count(), 0);
    }

    void aNewTileFolderDoesNotDoubleTheFixes()
    {
        // Setting the folder three times, once as a file URL, must not make one relayed fix arrive
        // more than once.
        hub->setTilePath("file:///tmp/tiles");
        hub->setTilePath("/tmp/other");
        hub->setTilePath(MapHandler::builtInTileFolder());
        QCOMPARE(hub->property("tileFolder").toString(), MapHandler::builtInTileFolder());

        QSignalSpy moves(hub, &MapHandler::currentPositionChanged);
        LocationHandler::instance()->locationReceived(fix(58.0, -171.0, 5000, 1.0f));
        QCOMPARE(moves.count(), 1);
        QCOMPARE(hub->currentPosition(), QGeoCoordinate(58.0, -171.0));
    }
};

QTEST_GUILESS_MAIN(TestMapHandler)
#include "tst_MapHandler.moc"
