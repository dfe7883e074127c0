/*
 * Renders graphics overlays in a real 400 x 400 window and reads back pixels to check placement,
 * stacking, visibility and halo drawing. It also checks that identify picks graphics by view
 * point. One window and map are built once. QtTest runs the slots in declaration order, so each
 * test that moves the map or hides an overlay puts it back for the ones after. The coordinates
 * handed to Geometry read longitude first: point(-19, -16) is checked at QGeoCoordinate(-16, -19).
 */
#include "GraphicsOverlay.h"
#include "MapView.h"

#include <QQuickWindow>
#include <QtTest>

namespace {

// Compares only red, green and blue, each within the tolerance, because antialiasing and blending
// shift colours slightly; alpha is ignored.
bool near(const QColor& actual, const QColor& expected, int tolerance = 40)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QString describe(const QColor& colour)
{
    // Gives the colour as a hex name for the failure messages of QVERIFY2.
    return colour.name();
}

} // namespace

// Graphics overlays drawn over a real map window: symbols where their coordinates are,
// later overlays on top, hidden overlays not drawn, and identify finding what is under a
// point of the view.
class TestGraphicsOverlays : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickWindow> m_window;
    MapView* m_map = nullptr;
    GraphicsOverlay m_areas;
    GraphicsOverlay m_vessel;
    GraphicsOverlay m_dark; // added by one test; the map keeps it to the end

    // Grabs a fresh image on each call, so it sees the latest render. It maps the coordinate
    // through the map's current view, and the shift is added in pixels.
    QColor pixelAt(const QGeoCoordinate& coordinate, const QPointF& shift = {})
    {
        const QImage image = m_window->grabWindow();
        const QPointF at = m_map->fromCoordinate(coordinate) + shift;
        return image.pixelColor(at.toPoint());
    }

private slots:
    void initTestCase()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->setColor(Qt::white);
        m_window->resize(400, 400);
        m_map = new MapView(m_window->contentItem());
        m_map->setSize(QSizeF(400, 400));
        m_map->setViewpoint(QGeoCoordinate(0, 0), 0);
        m_map->setZoomLevel(4);
        // Append order fixes the indexes identify returns: 0 box, 1 red marker, 2 blue line, 3
        // label.
        m_areas.append({Geometry::polygon({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}),
                        Symbol::fill(QColor(0, 255, 0, 100)),
                        {{"name", "box"}}});
        m_areas.append({Geometry::point(0, 0), Symbol::marker(Qt::red, 20), {{"name", "bird"}}});
        m_areas.append({Geometry::polyline({{-10, 8}, {10, 8}}),
                        Symbol::line(Qt::blue, 4),
                        {{"name", "line"}}});
        m_areas.append({Geometry::point(-8, -8),
                        Symbol::label("WWWW", Qt::black, 16, Symbol::HorizontalAlignment::Left,
                                      Symbol::VerticalAlignment::Bottom, QPointF(20, 12)),
                        {}});
        m_vessel.append({Geometry::point(0, 0), Symbol::marker(Qt::yellow, 10), {}});
        // m_vessel is added after m_areas, so its yellow marker is drawn over the red one at the
        // origin.
        m_map->addOverlay(&m_areas);
        m_map->addOverlay(&m_vessel);
        m_window->show();
        // Pixel reads are only meaningful once the window has been exposed and rendered.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void symbolsAreDrawnWhereTheirCoordinatesAre()
    {
        const QColor centre = pixelAt(QGeoCoordinate(0, 0));
        QVERIFY2(near(centre, Qt::yellow), qPrintable(describe(centre))); // the later overlay
        // Eight pixels right of the centre is expected to fall outside the size-10 yellow marker
        // but inside the size-20 red one.
        const QColor ring = pixelAt(QGeoCoordinate(0, 0), QPointF(8, 0));
        QVERIFY2(near(ring, Qt::red), qPrintable(describe(ring)));
        // The fill lets the map through: green over white.
        const QColor inside = pixelAt(QGeoCoordinate(3, 3));
        // Alpha 100 of green over white gives red and blue 255 * (1 - 100/255) = 155, with green
        // staying 255.
        QVERIFY2(near(inside, QColor(155, 255, 155)), qPrintable(describe(inside)));
        // Latitude 8 is on the blue line, which runs from longitude -10 to 10.
        QVERIFY(near(pixelAt(QGeoCoordinate(8, 3)), Qt::blue));
        // Near the label's point but outside the box, and the label itself is offset away from
        // here.
        QVERIFY(near(pixelAt(QGeoCoordinate(-7, -7)), Qt::white));
        // The label starts 20 pixels right of its point, its bottom 12 pixels above it.
        const QImage image = m_window->grabWindow();
        const QPointF anchor = m_map->fromCoordinate(QGeoCoordinate(-8, -8));
        int dark = 0;
        // The scan covers 30 x 14 pixels, starting 20 right of the anchor and ending 12 above it,
        // where screen y grows downward. More than 20 dark pixels there means the glyphs were
        // drawn.
        for (int x = 20; x < 50; ++x) {
            for (int y = -26; y < -12; ++y) {
                dark += image.pixelColor((anchor + QPointF(x, y)).toPoint()).lightness() < 100;
            }
        }
        QVERIFY(dark > 20);
        // A point between the anchor and the text must stay exactly white, so nothing is drawn at
        // the anchor itself.
        QCOMPARE(image.pixelColor((anchor + QPointF(10, -5)).toPoint()), QColor(Qt::white));
    }

    void graphicsFollowTheMapAndChanges()
    {
        // Moving the centre changes every screen position. pixelAt recomputes them, so the yellow
        // marker must still be found at its coordinate.
        m_map->setCenter(QGeoCoordinate(0, 5));
        QVERIFY(near(pixelAt(QGeoCoordinate(0, 0)), Qt::yellow));
        m_vessel.setGeometry(0, Geometry::point(2, 2));
        QVERIFY(near(pixelAt(QGeoCoordinate(2, 2)), Qt::yellow));
        // With the vessel moved away, the red marker underneath shows at the origin.
        QVERIFY(near(pixelAt(QGeoCoordinate(0, 0)), Qt::red));
        m_vessel.setVisible(false);
        // (2, 2) lies inside the green box, so a hidden overlay leaves green there, not yellow.
        QVERIFY(!near(pixelAt(QGeoCoordinate(2, 2)), Qt::yellow));
        m_vessel.setVisible(true);
        // Restores the view and visibility that the identify test relies on.
        m_map->setCenter(QGeoCoordinate(0, 0));
    }

    // Over a black area a black label with a white halo still shows: white around its
    // letters; without the halo the area stays black.
    void aLabelsHaloReadsOnADarkMap()
    {
        GraphicsOverlay& dark = m_dark;
        dark.append({Geometry::polygon({{-20, -20}, {-12, -20}, {-12, -12}, {-20, -12}}),
                     Symbol::fill(Qt::black),
                     {}});
        const Symbol label = Symbol::label("WWWW", Qt::black, 16, Symbol::HorizontalAlignment::Left,
                                           Symbol::VerticalAlignment::Center, QPointF(0, 0));
        // The label is graphic 1 of this overlay; setSymbol(1, ...) below replaces it.
        dark.append({Geometry::point(-19, -16), label, {}});
        m_map->addOverlay(&dark);
        const QPointF anchor = m_map->fromCoordinate(QGeoCoordinate(-16, -19));
        // Counts very light pixels in a 40 x 16 strip starting at the anchor and centred on it
        // vertically, to match the label's Left and Center alignment.
        auto lightPixels = [&] {
            const QImage image = m_window->grabWindow();
            int light = 0;
            for (int x = 0; x < 40; ++x) {
                for (int y = -8; y < 8; ++y) {
                    light += image.pixelColor((anchor + QPointF(x, y)).toPoint()).lightness() > 200;
                }
            }
            return light;
        };
        QCOMPARE(lightPixels(), 0);
        dark.setSymbol(1, label.withHalo(Qt::white, 2));
        // QTRY polls because the repaint after setSymbol may come later.
        QTRY_VERIFY(lightPixels() > 40);
        // The map still holds this overlay, so it is emptied to keep it from drawing in later
        // tests.
        dark.clear();
    }

    void identifyFindsTheTopmostGraphicUnderAPoint()
    {
        const QPointF centre = m_map->fromCoordinate(QGeoCoordinate(0, 0));
        // 15 pixels right of the origin is also inside the box (graphic 0). Getting 1 shows that
        // the later-appended marker wins; the last argument is the tolerance in pixels.
        QCOMPARE(m_map->identify(&m_areas, centre + QPointF(15, 0), 10),
                 std::optional<qsizetype>(1));
        QCOMPARE(m_map->identify(&m_areas, m_map->fromCoordinate(QGeoCoordinate(3, 3)), 10),
                 std::optional<qsizetype>(0));
        // Nine pixels below a point on the line at latitude 8 is within the 10-pixel tolerance of
        // graphic 2.
        QCOMPARE(m_map->identify(&m_areas,
                                 m_map->fromCoordinate(QGeoCoordinate(8, -9)) + QPointF(0, 9), 10),
                 std::optional<qsizetype>(2));
        QCOMPARE(m_map->identify(&m_areas, QPointF(5, 395), 10), std::nullopt);
        GraphicsOverlay notShown;
        // An overlay never added to the map finds nothing, even at a point covered by others.
        QCOMPARE(m_map->identify(&notShown, centre, 10), std::nullopt);
    }
};

QTEST_MAIN(TestGraphicsOverlays)
#include "tst_GraphicsOverlays.moc"
