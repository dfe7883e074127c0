/*
 * Loads a MapView scene from inline QML into a real window and checks map items against geography
 * and pixels. A 1 km ring is measured both on the ground and on screen. A polygon with a hole, a
 * line and an anchored item are read back from the window. The items are checked after pans and a
 * zoom, and a mask is checked across the antimeridian. The main view is built once in initTestCase
 * and shared by the later slots in declaration order, so pans and zoom carry over between them.
 * The mask test builds its own view.
 */
#include "MapCircle.h"
#include "MapExtentMask.h"
#include "MapPolyline.h"
#include "MapQuickItem.h"
#include "MapView.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

// Registration function of the QML module; it is called before any QML is compiled so that import
// Pelagrin.MapView resolves.
void qml_register_types_Pelagrin_MapView();

// Items placed in geographic coordinates on a real map window: a ring measured on the
// ground, a polygon with a hole, an item anchored at a coordinate, all following a pan.
class TestMapItems : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;
    MapView* m_map = nullptr;

    // Looks up by objectName under the QML root; the result is null if no such child exists.
    template <typename T> T* item(const char* name)
    {
        return m_view->rootObject()->findChild<T*>(name);
    }

private slots:
    void initTestCase()
    {
        qml_register_types_Pelagrin_MapView();
        m_view = std::make_unique<QQuickView>();
        m_view->setColor(Qt::white);
        // The window takes its size, 600 x 400, from the root MapView.
        m_view->setResizeMode(QQuickView::SizeViewToRootObject);
        QQmlComponent component(m_view->engine());
        component.setData(R"(import QtQuick
            import QtPositioning
            import Pelagrin.MapView
            MapView {
                width: 600; height: 400; zoomLevel: 12
                center: QtPositioning.coordinate(60, -170)
                MapCircle { objectName: "ring"; center: QtPositioning.coordinate(60, -170)
                            radius: 1000; borderWidth: 2; borderColor: "black" }
                MapPolygon { objectName: "area"; color: "red"
                    path: [QtPositioning.coordinate(60.01, -170.05), QtPositioning.coordinate(60.01, -170.03),
                           QtPositioning.coordinate(59.99, -170.03), QtPositioning.coordinate(59.99, -170.05)]
                    holes: [[QtPositioning.coordinate(60.005, -170.045), QtPositioning.coordinate(60.005, -170.035),
                             QtPositioning.coordinate(59.995, -170.035), QtPositioning.coordinate(59.995, -170.045)]] }
                MapPolyline { objectName: "track"; color: "blue"; lineWidth: 3
                    path: [QtPositioning.coordinate(59.995, -169.97), QtPositioning.coordinate(60.005, -169.97)] }
                MapQuickItem { objectName: "dot"; coordinate: QtPositioning.coordinate(60.002, -170.01)
                    anchorPoint: Qt.point(5, 5)
                    sourceItem: Rectangle { width: 10; height: 10; color: "yellow" } }
            })",
                          QUrl());
        m_view->setContent(QUrl(), &component, component.create());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // The cast succeeds only if the QML root really is a MapView, which the later slots need.
        m_map = qobject_cast<MapView*>(m_view->rootObject());
        QVERIFY(m_map);
    }

    void aRingOfOneKilometreMeasuresOneKilometreOnTheGround()
    {
        auto* ring = item<MapCircle>("ring");
        for (const QGeoCoordinate& point : ring->outline()) {
            // Every outline point must be within half a metre of 1000 m geodesic distance from the
            // centre.
            QVERIFY(std::abs(point.distanceTo(ring->center()) - 1000) < 0.5);
        }
        // On the screen: the eastern point lies 1000 m / (metres per pixel) from the centre.
        const QPointF centre = m_map->fromCoordinate(ring->center());
        const QPointF east = m_map->fromCoordinate(ring->center().atDistanceAndAzimuth(1000, 90));
        const double pixels = 1000 / m_map->metresPerPixel();
        // The eastward screen offset must match 1000 divided by metres per pixel within 1 percent.
        QVERIFY(std::abs((east - centre).x() - pixels) / pixels < 0.01);
    }

    void polygonHoleAnchoredItemAndLineAreDrawnWhereTheyBelong()
    {
        // Latitude 60.0075 is between the outer edge at 60.01 and the hole's edge at 60.005, so
        // the point is in the red ring.
        const QPointF inRing = m_map->fromCoordinate(QGeoCoordinate(60.0075, -170.04));
        // Latitude 60.0 and longitude -170.04 fall inside the hole's bounds, so the window's white
        // must show through.
        const QPointF inHole = m_map->fromCoordinate(QGeoCoordinate(60.0, -170.04));
        const QPointF dot = m_map->fromCoordinate(QGeoCoordinate(60.002, -170.01));
        const QPointF line = m_map->fromCoordinate(QGeoCoordinate(60.0, -169.97));
        QImage shot;
        // The comma expression grabs a new image on each poll until the first frame shows red; the
        // checks after it read that same image.
        QTRY_VERIFY(
            (shot = m_view->grabWindow(), shot.pixelColor(inRing.toPoint()) == QColor(Qt::red)));
        QCOMPARE(shot.pixelColor(inHole.toPoint()), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(dot.toPoint()), QColor(Qt::yellow));
        // Latitude 60.0 is the midpoint of the two-point blue track at longitude -169.97.
        QCOMPARE(shot.pixelColor(line.toPoint()), QColor(Qt::blue));
    }

    void itemsFollowAPan()
    {
        const QGeoCoordinate dotAt(60.002, -170.01);
        m_map->pan(-120, 35);
        auto* dot = item<MapQuickItem>("dot");
        // The item's top-left plus its anchorPoint (5, 5) must land on the coordinate's screen
        // point after the pan.
        QCOMPARE(dot->position() + QPointF(5, 5), m_map->fromCoordinate(dotAt));
        const QPointF inRing = m_map->fromCoordinate(QGeoCoordinate(60.0075, -170.04));
        QImage shot;
        QTRY_VERIFY(
            (shot = m_view->grabWindow(), shot.pixelColor(inRing.toPoint()) == QColor(Qt::red)));
        // Zooming in paints again at the new scale.
        m_map->setZoomLevel(13);
        // The position is recomputed because zoom 13 places the same coordinate elsewhere on
        // screen.
        const QPointF stillInRing = m_map->fromCoordinate(QGeoCoordinate(60.0075, -170.04));
        QTRY_VERIFY((shot = m_view->grabWindow(),
                     shot.pixelColor(stillInRing.toPoint()) == QColor(Qt::red)));
    }

    void maskCoversOnlyWhatLiesOutsideTheBox()
    {
        QQuickView view;
        view.setColor(Qt::white);
        QQmlComponent component(view.engine());
        component.setData(R"(import QtQuick
            import QtPositioning
            import Pelagrin.MapView
            MapView {
                width: 400; height: 300; zoomLevel: 6
                center: QtPositioning.coordinate(57, -179.5)
                MapExtentMask { objectName: "box"; color: "blue"
                    minLat: 56; maxLat: 58; minLon: -180; maxLon: -179 }
                MapExtentMask { objectName: "world"; color: "red"; visible: false
                    minLat: -85.0511; maxLat: 85.0511; minLon: -180; maxLon: 180 }
            })",
                          QUrl());
        view.setContent(QUrl(), &component, component.create());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* map = qobject_cast<MapView*>(view.rootObject());
        const QPoint inside = map->fromCoordinate(QGeoCoordinate(57, -179.5)).toPoint();
        // Longitude 179.5 is across the antimeridian, just west of the box, so it lies outside it
        // and must be painted blue.
        const QPoint west = map->fromCoordinate(QGeoCoordinate(57, 179.5)).toPoint();
        QImage shot;
        QTRY_VERIFY((shot = view.grabWindow(), shot.pixelColor(west) == QColor(Qt::blue)));
        // The centre of the box stays unmasked.
        QCOMPARE(shot.pixelColor(inside), QColor(Qt::white));
        // A box of all longitudes masks nothing across the antimeridian.
        view.rootObject()->findChild<QQuickItem*>("box")->setVisible(false);
        view.rootObject()->findChild<QQuickItem*>("world")->setVisible(true);
        QTRY_VERIFY((shot = view.grabWindow(), shot.pixelColor(west) == QColor(Qt::white)));
        QCOMPARE(shot.pixelColor(inside), QColor(Qt::white));
    }

    // This runs after the pans and zoom above and depends on their resulting view.
    void anchoredItemsFarOutsideAreLeftOut()
    {
        auto* dot = item<MapQuickItem>("dot");
        QVERIFY(dot->sourceItem()->isVisible());
        m_map->pan(-5000, 0);
        // Panning 5000 pixels puts the anchored point far off screen, so its source item is
        // hidden.
        QVERIFY(!dot->sourceItem()->isVisible());
        QVERIFY(dot->isVisible()); // its own visibility stays its user's
        m_map->pan(5000, 0);
        // Panning back restores the source item's visibility.
        QVERIFY(dot->sourceItem()->isVisible());
    }

    void trackGrowsAndIsTrimmed()
    {
        auto* track = item<MapPolyline>("track");
        track->addCoordinate(QGeoCoordinate(60.006, -169.96));
        // The QML path held two points, so one added coordinate makes three.
        QCOMPARE(track->pathLength(), 3);
        track->removeFirst(2);
        QCOMPARE(track->pathLength(), 1);
        // Removing the two oldest leaves only the coordinate just added; path() holds QVariants,
        // so the point is taken out with value<QGeoCoordinate>().
        QCOMPARE(track->path().first().value<QGeoCoordinate>(), QGeoCoordinate(60.006, -169.96));
    }
};

QTEST_MAIN(TestMapItems)
#include "tst_MapItems.moc"
