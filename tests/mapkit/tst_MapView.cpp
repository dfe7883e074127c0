#include "MapView.h"
#include "MessageCapture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

void qml_register_types_Pelagrin_MapView();

// The map item in a real window: tiles drawn where they belong (a missing one from the
// level below), the wheel zooming about the pointer, damaged tiles left out.
class TestMapView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    void tile(const QString& name, const QColor& colour)
    {
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(colour);
        // The top-left quarter of the level-0 tile is marked, to see which part is drawn.
        if (name.contains("-0-0-0.png")) {
            QPainter(&image).fillRect(128, 128, 128, 128, Qt::magenta);
        }
        QVERIFY(image.save(QDir(m_dir.path()).filePath(name)));
    }

    std::unique_ptr<QQuickView> viewOf(const QString& qml)
    {
        auto view = std::make_unique<QQuickView>();
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        QQmlComponent component(view->engine());
        component.setData(qml.toUtf8(), QUrl());
        view->setContent(QUrl(), &component, component.create());
        view->show();
        return view;
    }

private slots:
    void initTestCase()
    {
        qml_register_types_Pelagrin_MapView();
        tile("osm_100-l-3-1-0-0.png", Qt::red);
        tile("osm_100-l-3-1-1-0.png", Qt::green);
        tile("osm_100-l-3-1-0-1.png", Qt::blue);
        tile("osm_100-l-3-0-0-0.png", Qt::yellow);
        QFile damaged(QDir(m_dir.path()).filePath("osm_100-l-3-2-3-3.png"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("\x89PNG\r\n\x1a\n truncated");
        // A 1 GB file with a tile's name (sparse: it takes no disk).
        QFile huge(QDir(m_dir.path()).filePath("osm_100-l-3-2-0-3.png"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(qint64(1) << 30));
    }

    void tilesAreDrawnWhereTheyBelong()
    {
        auto view = viewOf(QString(R"(import QtQuick
            import Pelagrin.MapView
            MapView { width: 512; height: 512; zoomLevel: 1; tileFolder: "%1" })")
                               .arg(m_dir.path()));
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto* map = qobject_cast<MapView*>(view->rootObject());
        QVERIFY(map);
        QCOMPARE(map->tileCount(), 6);
        QImage shot;
        // The tiles are read off the GUI thread: wait until all are drawn. Level 1 lacks
        // the bottom-right tile: the bottom-right quarter of level 0 stands in.
        QTRY_VERIFY_WITH_TIMEOUT(
            (shot = view->grabWindow(), shot.pixelColor(128, 128) == QColor(Qt::red) &&
                                            shot.pixelColor(384, 128) == QColor(Qt::green) &&
                                            shot.pixelColor(128, 384) == QColor(Qt::blue) &&
                                            shot.pixelColor(384, 384) == QColor(Qt::magenta)),
            5000);
    }

    void aMapAwayFromTheCornerDrawsInItsOwnArea()
    {
        auto view = viewOf(QString(R"(import QtQuick
            import Pelagrin.MapView
            Rectangle { width: 800; height: 600; color: "white"
              MapView { x: 300; y: 50; width: 300; height: 300; zoomLevel: 1; tileFolder: "%1" } })")
                               .arg(m_dir.path()));
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Centre (0, 0) at level 1: the four tiles meet in the middle of the map's area.
        QImage shot;
        // The tiles are read off the GUI thread: wait until all are drawn.
        QTRY_VERIFY(
            (shot = view->grabWindow(), shot.pixelColor(440, 190) == QColor(Qt::red) &&
                                            shot.pixelColor(460, 190) == QColor(Qt::green) &&
                                            shot.pixelColor(440, 210) == QColor(Qt::blue)));
        // Nothing outside the map's own area.
        QCOMPARE(shot.pixelColor(290, 190), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(610, 190), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(450, 40), QColor(Qt::white));
    }

    void theMaskShowsOnlyTheBoxOverTheTiles()
    {
        auto view = viewOf(QString(R"(import QtQuick
            import Pelagrin.MapView
            MapView { width: 512; height: 512; zoomLevel: 1; tileFolder: "%1"
                MapExtentMask { color: "blue"; minLat: 0; maxLat: 85.0511; minLon: -180; maxLon: 0 } })")
                               .arg(m_dir.path()));
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The box is the north-west tile: red shows there, blue covers the rest.
        QImage shot;
        QTRY_VERIFY((shot = view->grabWindow(), shot.pixelColor(128, 128) == QColor(Qt::red) &&
                                                    shot.pixelColor(384, 128) == QColor(Qt::blue) &&
                                                    shot.pixelColor(128, 384) == QColor(Qt::blue)));
    }

    void damagedTilesAreLeftOut()
    {
        MessageCapture debug;
        auto view = viewOf(QString(R"(import QtQuick
            import QtPositioning
            import Pelagrin.MapView
            MapView { width: 256; height: 256; zoomLevel: 2; tileFolder: "%1"
                      center: QtPositioning.coordinate(-75, 150) })")
                               .arg(m_dir.path()));
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto* map = qobject_cast<MapView*>(view->rootObject());
        QVERIFY(map);
        QCOMPARE(map->center().latitude(), -75.0);
        const QString damaged = "Tile could not be read, not drawn: " +
                                QDir(m_dir.path()).filePath("osm_100-l-3-2-3-3.png");
        QTRY_VERIFY(debug.contains(damaged));
        QTRY_VERIFY(debug.contains("Tile could not be read, not drawn: " +
                                   QDir(m_dir.path()).filePath("osm_100-l-3-2-0-3.png")));
        view->grabWindow(); // and the map goes on drawing
    }

    void wheelZoomsAboutThePointer()
    {
        auto view = viewOf(QString(R"(import QtQuick
            import Pelagrin.MapView
            MapView { width: 400; height: 300; zoomLevel: 5; tileFolder: "%1" })")
                               .arg(m_dir.path()));
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto* map = qobject_cast<MapView*>(view->rootObject());
        const QPointF pointer(300, 60);
        const QGeoCoordinate under = map->toCoordinate(pointer);
        QWheelEvent wheel(pointer, view->mapToGlobal(pointer.toPoint()), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &wheel);
        QCOMPARE(map->zoomLevel(), 6.0);
        const QGeoCoordinate after = map->toCoordinate(pointer);
        QVERIFY(std::abs(after.latitude() - under.latitude()) < 1e-6);
        QVERIFY(std::abs(after.longitude() - under.longitude()) < 1e-6);
    }
};

QTEST_MAIN(TestMapView)
#include "tst_MapView.moc"
