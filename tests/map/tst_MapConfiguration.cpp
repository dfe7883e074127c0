/*
 * Exercises MapConfiguration, which scans a tile folder for web-map tile file names to derive zoom
 * limits and a latitude/longitude extent. It also records a tile package path and a list of
 * GeoJSON files, and announces changes through signals. The cases build real folders of empty
 * files with touch and compare the results with values computed from the Web Mercator tile
 * formulas. TileFolderScan::parse is tested alone on file names, and MessageCapture records the
 * debug lines the scan writes. Every case makes its own MapConfiguration, so no state carries over
 * from one case to the next.
 */
#include "map/MapConfiguration.h"
#include "map/TileFolderScan.h"
#include "MessageCapture.h"

#include <cmath>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The map side of the hub: tile-folder scans from real folders, the tile package, the
// GeoJSON list and the setters' announcements.
class TestMapConfiguration : public QObject
{
    Q_OBJECT

    static void touch(const QDir& folder, const QStringList& names)
    {
        // Each file is created empty, since only the names matter to the scan.
        for (const QString& name : names) {
            QFile file(folder.filePath(name));
            file.open(QIODevice::WriteOnly);
        }
    }

    // Gives the latitude of the northern edge of tile row y at zoom z in the Web Mercator tiling.
    // There are n = 2^z rows, and atan(sinh(pi - 2*pi*y/n)) gives radians, which are scaled to
    // degrees. Row y = n/2 has its edge at 0 degrees.
    static double north(int y, int z)
    {
        const double n = std::ldexp(1.0, z);
        return std::atan(std::sinh(M_PI - 2 * M_PI * y / n)) * 57.29577951308232;
    }

private slots:
    void twoLevelsGiveTheirZoomsAndTheUnionOfTheirEdges()
    {
        QTemporaryDir dir;
        // Tile names end in zoom-column-row: one tile is at zoom 10, column 170, row 330, and one
        // is at zoom 11, column 341, row 661. notes.txt is not a tile and adds nothing.
        touch(dir.path(),
              {"osm_100-l-3-10-170-330.png", "osm_100-l-3-11-341-661.png", "notes.txt"});
        MapConfiguration map;
        MessageCapture debug;
        QSignalSpy set(&map, &MapConfiguration::tileFolderSet);
        map.setTilePath(dir.path());
        QCOMPARE(map.minZoom(), 10);
        QCOMPARE(map.maxZoom(), 11);
        // The west edge comes from the zoom-10 tile: 170/1024*360-180 = -120.234375.
        QCOMPARE(map.minLon(), 170.0 / 1024 * 360 - 180);
        // The east edge of column 341 at zoom 11 is the west edge of column 342: 342/2048*360-180
        // = -119.8828125. The extent is the union of the two tiles.
        QCOMPARE(map.maxLon(), 342.0 / 2048 * 360 - 180);
        // North comes from row 330 at zoom 10. South is the north edge of the row after 661 at
        // zoom 11, so each bound may come from a different level.
        QCOMPARE(map.maxLat(), north(330, 10));
        QCOMPARE(map.minLat(), north(662, 11));
        QCOMPARE(set.count(), 1);
        QVERIFY(debug.contains("This is the selected folder: " + dir.path()));
        QVERIFY(debug.lines().indexOf(QRegularExpression("^Tile Extent calculated: Lat\\( .*")) >=
                0);
    }

    void onlyTheWorldTileGivesAMaximumAndNoExtent()
    {
        QTemporaryDir dir;
        touch(dir.path(), {"osm_100-l-3-0-0-0.png"});
        MapConfiguration map;
        MessageCapture debug;
        map.setTilePath(dir.path());
        QCOMPARE(map.maxZoom(), 0);
        // Only the zoom-0 tile is present. The lowest zoom stays at -999, the value the zoom-limit
        // rows below use for a folder without tiles.
        QCOMPARE(map.minZoom(), -999);
        QVERIFY(map.minLat() > map.maxLat());
        // The extent keeps its inverted starting box, minimum latitude 90 above maximum -90, so
        // the world tile widened nothing.
        QVERIFY(debug.contains("Tile Extent calculated: Lat( 90 , -90 ) Lon( 180 , -180 )"));
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result"); // TileFolderScan::Name
        QTest::addColumn<int>("zoom");
        const int tile = int(TileFolderScan::Name::Tile);
        const int none = int(TileFolderScan::Name::NotATile);
        const int outOfRange = int(TileFolderScan::Name::OutOfRange);
        // The rows cover three outcomes: a tile with its zoom, a name that is not a tile, and a
        // name that matches but whose numbers cannot be a web tile. The last three dash-separated
        // numbers are read, so a prefix such as osm_100-l-3- is ignored. The dot before png
        // matches any character, and a trailing .bak fails the match.
        QTest::newRow("scheme name") << "osm_100-l-3-12-823-2296.png" << tile << 12;
        QTest::newRow("bare numbers") << "5-6-7.png" << tile << 5;
        QTest::newRow("any character before png") << "5-6-7Xpng" << tile << 5;
        QTest::newRow("backup copy") << "5-6-7.png.bak" << none << 0;
        QTest::newRow("letters") << "a-b-c.png" << none << 0;
        QTest::newRow("two numbers") << "6-7.png" << none << 0;
        // Column 99999999999 does not fit in an int, and zoom 99 is out of range as well.
        QTest::newRow("huge column") << "osm_100-l-3-99-99999999999-1.png" << outOfRange << 0;
        QTest::newRow("zoom beyond web tiles") << "osm_100-l-3-99-1-1.png" << outOfRange << 0;
        // Zoom 3 has 2^3 = 8 columns and rows, so index 7 is the last valid one. At zoom 2 only
        // indices 0 to 3 exist, so column 4 and row 31 are refused.
        QTest::newRow("last column and row") << "osm_100-l-3-3-7-7.png" << tile << 3;
        QTest::newRow("column beyond the zoom") << "osm_100-l-3-2-4-0.png" << outOfRange << 0;
        QTest::newRow("row beyond the zoom") << "osm_100-l-3-2-0-31.png" << outOfRange << 0;
        // 2147483647 is the largest int and parses as a number, yet zoom 1 has only columns 0 and
        // 1.
        QTest::newRow("largest column") << "osm_100-l-3-1-2147483647-0.png" << outOfRange << 0;
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(int, result);
        QFETCH(int, zoom);
        TileFolderScan::TileName tile;
        QCOMPARE(int(TileFolderScan::parse(name, &tile)), result);
        // The zoom column is read only for tile rows; the 0 in the other rows is never compared.
        if (result == int(TileFolderScan::Name::Tile)) {
            QCOMPARE(tile.z, zoom);
        }
    }

    void fileUrlRescanAndBuiltInFolder()
    {
        QTemporaryDir dir;
        touch(dir.path(), {"osm_100-l-3-3-1-2.png", "osm_100-l-3-99-99999999999-1.png"});
        MapConfiguration map;
        QSignalSpy set(&map, &MapConfiguration::tileFolderSet);
        map.setTilePath("file://" + dir.path());
        QCOMPARE(map.tileFolder(), dir.path());
        QCOMPARE(map.maxZoom(), 3); // the out-of-range name is skipped
        map.setTilePath(dir.path());
        QCOMPARE(set.count(), 2); // the same folder again: scanned and announced again
        map.setTilePath(MapConfiguration::builtInTileFolder());
        QCOMPARE(map.tileFolder(), MapConfiguration::builtInTileFolder());
        // The built-in folder gives no zoom limits here and an inverted extent.
        QCOMPARE(map.maxZoom(), -999);
        QVERIFY(map.minLat() > map.maxLat());
        // A folder that does not exist leaves minZoom at -999.
        map.setTilePath(dir.filePath("missing"));
        QCOMPARE(map.minZoom(), -999);
    }

    void tilePackageIsAnnouncedOncePerPath()
    {
        MapConfiguration map;
        QSignalSpy changed(&map, &MapConfiguration::tilePackageChanged);
        map.setTilePackagePath("FILE:///data/bering.tpkx");
        map.setTilePackagePath("/data/bering.tpkx");
        QCOMPARE(map.tilePackageFile(), QString("/data/bering.tpkx"));
        QCOMPARE(changed.count(), 1);
    }

    void geoJsonList()
    {
        MapConfiguration map;
        QSignalSpy added(&map, &MapConfiguration::geoJsonAdded);
        QSignalSpy removed(&map, &MapConfiguration::geoJsonRemoved);
        // A repeated name and an empty name are not added: three calls give one signal.
        map.addGeoJsonFile("/a.json");
        map.addGeoJsonFile("/a.json");
        map.addGeoJsonFile("");
        QCOMPARE(added.count(), 1);
        map.removeGeoJsonFile("/not-listed.json");
        QCOMPARE(removed.count(), 1); // announced also when nothing matched
        // Replacing with an empty name clears the list without any signal. Replacing with a name
        // leaves only that name and announces one addition.
        map.replaceGeoJsonFile("");
        QVERIFY(map.geoJsonList().isEmpty());
        QCOMPARE(removed.count(), 1);
        QCOMPARE(added.count(), 1);
        map.replaceGeoJsonFile("/b.json");
        QCOMPARE(map.geoJsonList(), QVariantList({"/b.json"}));
        QCOMPARE(added.count(), 2);
    }

    void zoomLimitsAndRecenterLevel_data()
    {
        QTest::addColumn<int>("minZoom");
        QTest::addColumn<int>("maxZoom");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("recenter");
        QTest::addColumn<double>("zoomedIn");  // 20 limited
        QTest::addColumn<double>("zoomedOut"); // 3 limited
        // Offline with tiles, the recenter level is 15 held within the folder's levels: 14 when
        // the top is 14, and 16 when the bottom is 16. limitZoom clamps 20 and 3 to the same
        // range. Online or without tiles, recenter is 15 and both zooms pass through unchanged.
        QTest::newRow("levels 10 to 14") << 10 << 14 << true << 14 << 14.0 << 10.0;
        QTest::newRow("levels up to 18") << 10 << 18 << true << 15 << 18.0 << 10.0;
        QTest::newRow("levels from 16") << 16 << 18 << true << 16 << 18.0 << 16.0;
        QTest::newRow("online: no limits") << 10 << 14 << false << 15 << 20.0 << 3.0;
        QTest::newRow("no tiles: no limits") << -999 << -999 << true << 15 << 20.0 << 3.0;
    }

    void zoomLimitsAndRecenterLevel()
    {
        QFETCH(int, minZoom);
        QFETCH(int, maxZoom);
        QFETCH(bool, offline);
        QFETCH(int, recenter);
        QFETCH(double, zoomedIn);
        QFETCH(double, zoomedOut);
        MapConfiguration map;
        map.setMinZoom(minZoom);
        map.setMaxZoom(maxZoom);
        map.setOfflineMode(offline);
        QCOMPARE(map.recenterZoomLevel(), recenter);
        QCOMPARE(map.limitZoom(20), zoomedIn);
        QCOMPARE(map.limitZoom(3), zoomedOut);
    }

    void aFolderWithoutTilesShowsTheWorldMap()
    {
        QTemporaryDir empty;
        MapConfiguration map;
        map.setTilePath(empty.path());
        QCOMPARE(map.tileFolder(), empty.path()); // the choice is kept
        // No tile lies in the chosen folder, so the built-in tiles are shown instead. After one
        // tile file is added, setting the same path again rescans and shows the chosen folder.
        QCOMPARE(map.shownTileFolder(), MapConfiguration::builtInTileFolder());
        touch(empty.path(), {"osm_100-l-3-9-1-1.png"});
        map.setTilePath(empty.path());
        QCOMPARE(map.shownTileFolder(), empty.path());
    }

    void settersAnnounceAsTheViewsExpect()
    {
        MapConfiguration map;
        QSignalSpy markers(&map, &MapConfiguration::maxMarkerSizeChanged);
        // A negative size is stored as 0, and the repeated call with the same value is not
        // announced again.
        map.setMaxMarkerSize(-5);
        map.setMaxMarkerSize(-5);
        QCOMPARE(map.maxMarkerSize(), 0);
        QCOMPARE(markers.count(), 1);

        QSignalSpy source(&map, &MapConfiguration::mapSourceChanged);
        // Only one of these two calls announces a new map source.
        map.setUseTPK(false);
        map.setUseTPK(true);
        QCOMPARE(source.count(), 1);

        QSignalSpy url(&map, &MapConfiguration::mapUrlChanged);
        // Setting the URL to its current value is silent, unlike offline mode below.
        map.setMapUrl(map.mapUrl());
        QCOMPARE(url.count(), 0);

        QSignalSpy offline(&map, &MapConfiguration::offlineModeChanged);
        map.setOfflineMode(true);
        QCOMPARE(offline.count(), 1); // also when unchanged

        QSignalSpy pan(&map, &MapConfiguration::panStateChanged);
        QSignalSpy recenter(&map, &MapConfiguration::recenterRequested);
        // setAutopan and recenter each announce the pan state, and recenter turns autopan back on.
        map.setAutopan(false);
        map.recenter();
        QVERIFY(map.autopan());
        QCOMPARE(pan.count(), 2);
        QCOMPARE(recenter.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMapConfiguration)
#include "tst_MapConfiguration.moc"
