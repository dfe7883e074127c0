/*
 * Checks the viewport's mapping between geographic coordinates and view pixels on an 800 x 600
 * view. Each case sets the size, then the zoom, then the centre, before converting. The round
 * trips also check that the centre lands on the view's middle pixel, (400, 300). Further cases
 * cover the shorter way across the antimeridian, zooming about a pointer within the zoom bounds,
 * panning by a pixel offset, and the ground scale that WebMercator computes.
 */
#include "MapViewport.h"
#include "WebMercator.h"

#include <QtTest>

// The map's view of the world: coordinate round trips, the antimeridian, zooming about
// the pointer and the ground scale.
class TestMapViewport : public QObject
{
    Q_OBJECT

    static bool near(const QGeoCoordinate& a, const QGeoCoordinate& b, double degrees = 1e-6)
    {
        // Latitude and longitude are compared separately against one tolerance in degrees, with no
        // wrapping, so points on opposite sides of ±180 never count as near.
        return std::abs(a.latitude() - b.latitude()) < degrees &&
               std::abs(a.longitude() - b.longitude()) < degrees;
    }

private slots:
    void roundTrips_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        // Four zooms by four latitudes by three longitudes give 48 rows, each named like "z5.5
        // 60,-179.9".
        for (const double zoom : {0.0, 5.5, 12.0, 18.0}) {
            for (const double latitude : {0.0, 60.0, -45.0, 85.0}) {
                for (const double longitude : {-179.9, 0.0, 179.9}) {
                    QTest::addRow("z%g %g,%g", zoom, latitude, longitude)
                        << zoom << latitude << longitude;
                }
            }
        }
    }

    void roundTrips()
    {
        QFETCH(double, zoom);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        MapViewport view;
        view.setSize({800, 600});
        view.setZoom(zoom);
        view.setCenter(QGeoCoordinate(latitude, longitude));
        // The checked point sits 0.001 degrees from the centre, moved toward the equator above
        // latitude 80, so the 85 row checks 84.999.
        const QGeoCoordinate point(latitude + (latitude > 80 ? -0.001 : 0.001), longitude);
        const QGeoCoordinate back = view.toCoordinate(view.toView(point));
        // At zoom 0 the whole world is only 256 pixels wide, so the round trip is allowed 1e-4
        // degrees there instead of 1e-6.
        QVERIFY2(near(back, point, zoom < 1 ? 1e-4 : 1e-6),
                 qPrintable(back.toString() + " from " + point.toString()));
        QCOMPARE(view.toView(view.center()), QPointF(400, 300));
    }

    void theNearerSideOfTheAntimeridianIsShown()
    {
        MapViewport view;
        view.setSize({800, 600});
        view.setZoom(10);
        view.setCenter(QGeoCoordinate(60, 179.95));
        const QPointF east = view.toView(QGeoCoordinate(60, -179.95));
        // At zoom 10 the world is 256 × 1024 = 262144 pixels wide, so 0.1 degrees is about 73
        // pixels. The point lands near x = 473, inside the window, and not a world's width to the
        // west.
        QVERIFY(east.x() > 400 && east.x() < 500); // 0.1 degrees to the east, not a world away
    }

    void wheelZoomKeepsThePointUnderThePointer()
    {
        MapViewport view;
        view.setSize({800, 600});
        view.setZoomBounds(0, 19);
        view.setZoom(8);
        view.setCenter(QGeoCoordinate(57.15, -170.25));
        const QPointF pointer(130, 470);
        const QGeoCoordinate under = view.toCoordinate(pointer);
        // A step of 1 raises the zoom by one level, and the coordinate under the pointer must stay
        // put.
        view.zoomAbout(pointer, 1);
        QCOMPARE(view.zoom(), 9.0);
        QVERIFY(near(view.toCoordinate(pointer), under, 1e-7));
        view.zoomAbout(pointer, 15); // beyond the bounds: stops at the highest level
        QCOMPARE(view.zoom(), 19.0);
        QVERIFY(near(view.toCoordinate(pointer), under, 1e-7));
    }

    void panningMovesTheContentWithThePointer()
    {
        MapViewport view;
        view.setSize({800, 600});
        view.setZoom(12);
        view.setCenter(QGeoCoordinate(57, -170));
        const QGeoCoordinate atPoint = view.toCoordinate({100, 100});
        view.panBy({50, -20});
        // Panning by (50, -20) moves the content with the pointer: what was under (100, 100) is
        // now under (150, 80).
        QVERIFY(near(view.toCoordinate({150, 80}), atPoint, 1e-7));
    }

    void groundScale()
    {
        // At the equator and zoom 0 one pixel covers the earth's circumference / 256.
        QCOMPARE(WebMercator::metresPerPixel(0, 0), 2 * M_PI * 6378137.0 / 256);
        // Cos 60° is 0.5, so at latitude 60 a pixel covers half the ground it covers at the
        // equator, at the same zoom.
        QVERIFY(std::abs(WebMercator::metresPerPixel(60, 12) -
                         WebMercator::metresPerPixel(0, 12) / 2) < 1e-9);
    }
};

QTEST_GUILESS_MAIN(TestMapViewport)
#include "tst_MapViewport.moc"
