/*
 * Checks BrowserGeometry's static arithmetic for the tile browser: converting degrees to
 * fractional tile coordinates and back, which tiles a pixel view covers, how a wheel delta changes
 * the zoom, how the content offset moves so the point under the pointer stays put, and the box and
 * levels handed to a download.
 */
#include "BrowserGeometry.h"

#include <QtTest>

// The tile browser's arithmetic: tiles inside the world only, wheel bounds, zoom about a
// point, the box and levels of a download.
class TestBrowserGeometry : public QObject
{
    Q_OBJECT

private slots:
    void coordinatesAndTilePositionsAreInverse()
    {
        for (const auto& [lat, lon] :
             {std::pair{64.8378, -147.7164}, {-33.9, 18.4}, {0.0, 179.9}}) {
            for (int zoom : {0, 10, 19}) {
                // Each round trip, at zoom 0, 10 and 19, must land within 1e-9 degrees of where it
                // started.
                QVERIFY(qAbs(BrowserGeometry::tile2lon(BrowserGeometry::lon2tile(lon, zoom), zoom) -
                             lon) < 1e-9);
                QVERIFY(qAbs(BrowserGeometry::tile2lat(BrowserGeometry::lat2tile(lat, zoom), zoom) -
                             lat) < 1e-9);
            }
        }
        // Longitude -180 is column 0, and row 4 of the 8 rows at zoom 3 lies on the equator.
        QCOMPARE(BrowserGeometry::lon2tile(-180, 3), 0.0);
        QCOMPARE(BrowserGeometry::tile2lat(4, 3), 0.0);
    }

    void onlyTilesOfTheWorldAreShown()
    {
        // A view larger than the world at zoom 1, reaching past every edge.
        const QVariantList tiles = BrowserGeometry::visibleTiles(-300, -300, 1200, 1200, 1);
        QCOMPARE(tiles.size(), 4);
        for (const QVariant& tile : tiles) {
            const QVariantMap t = tile.toMap();
            QVERIFY(t["x"].toInt() >= 0 && t["x"].toInt() <= 1);
            QVERIFY(t["y"].toInt() >= 0 && t["y"].toInt() <= 1);
            QCOMPARE(t["z"].toInt(), 1);
        }
        // Columns 3 to 5, rows 7 and 8 of zoom 4.
        QCOMPARE(BrowserGeometry::visibleTiles(800, 1800, 600, 300, 4).size(), 6);
        // At zoom 4 the world is 16 × 256 = 4096 pixels wide, so a view starting at 5000 holds no
        // tile.
        QVERIFY(BrowserGeometry::visibleTiles(5000, 0, 100, 100, 4).isEmpty());
    }

    void wheelStaysWithinTheLevels()
    {
        QCOMPARE(BrowserGeometry::wheelZoom(19, 120, 0, 19), 19);
        QCOMPARE(BrowserGeometry::wheelZoom(0, -120, 0, 19), 0);
        // Only the sign of the delta counts: 15 and -480 each move exactly one level.
        QCOMPARE(BrowserGeometry::wheelZoom(10, 15, 0, 19), 11); // any size of a step
        QCOMPARE(BrowserGeometry::wheelZoom(10, -480, 0, 19), 9);
        QCOMPARE(BrowserGeometry::wheelZoom(10, 0, 0, 19), 10);
    }

    void zoomingKeepsThePointUnderThePointer()
    {
        const QPointF content(70000, 35000);
        const QPointF pointer(123, 456);
        const int oldZoom = 10;
        // The offset plus the pointer, divided by the 256-pixel tile, is the tile coordinate under
        // the pointer; it must name the same place at each new zoom.
        const double lon = BrowserGeometry::tile2lon((content.x() + pointer.x()) / 256, oldZoom);
        const double lat = BrowserGeometry::tile2lat((content.y() + pointer.y()) / 256, oldZoom);
        for (int newZoom : {11, 9, 15}) {
            const QPointF moved = BrowserGeometry::zoomAbout(content, pointer, oldZoom, newZoom);
            QVERIFY(qAbs(BrowserGeometry::tile2lon((moved.x() + pointer.x()) / 256, newZoom) -
                         lon) < 1e-9);
            QVERIFY(qAbs(BrowserGeometry::tile2lat((moved.y() + pointer.y()) / 256, newZoom) -
                         lat) < 1e-9);
        }
    }

    void aDownloadCoversTheViewAndCappedLevels()
    {
        const QVariantMap box =
            BrowserGeometry::downloadBox(256 * 100, 256 * 50, 512, 256, 17, 3, 19);
        QCOMPARE(box["firstLevel"].toInt(), 17);
        QCOMPARE(box["lastLevel"].toInt(), 19);
        QCOMPARE(box["west"].toDouble(), BrowserGeometry::tile2lon(100, 17));
        QCOMPARE(box["east"].toDouble(), BrowserGeometry::tile2lon(102, 17));
        QCOMPARE(box["north"].toDouble(), BrowserGeometry::tile2lat(50, 17));
        QCOMPARE(box["south"].toDouble(), BrowserGeometry::tile2lat(51, 17));
        // 10 + 3 = 13 stays under the cap of 19.
        QCOMPARE(BrowserGeometry::downloadBox(0, 0, 256, 256, 10, 3, 19)["lastLevel"].toInt(), 13);
    }
};

QTEST_GUILESS_MAIN(TestBrowserGeometry)
#include "tst_BrowserGeometry.moc"
