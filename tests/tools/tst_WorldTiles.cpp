/*
 * Checks the world tile renderer against known land and sea points, and checks that the committed
 * fallback tiles match a fresh run of the generator. land() loads the GeoJSON land polygons.
 * colourAt projects a point to a global pixel at zoom z, renders only the tile holding it and
 * reads that pixel. landAndSea runs a table of points that includes cases across the antimeridian
 * and near the map's bottom edge. The last test runs the generator into a temporary directory and
 * compares each committed tile with the generated tile of the same name.
 */
#include "LandPolygons.h"
#include "WorldTileRenderer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The fallback world tiles: drawn right (land, sea, the antimeridian, Antarctica), and
// the committed ones are what the generator draws today.
class TestWorldTiles : public QObject
{
    Q_OBJECT

    static QList<LandPolygons::Polygon> land()
    {
        QFile file(PELAGRIN_SOURCE_DIR "/tools/world-tiles/land-110m.geojson");
        // A missing file gives an empty polygon list instead of a test failure here, and the read
        // error text is discarded, so both problems only show up in the colour comparisons.
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QString error;
        return LandPolygons::read(file.readAll(), &error);
    }

    // The colour of the world at a longitude and latitude, on the tile of zoom z.
    static QColor colourAt(const WorldTileRenderer& renderer, double longitude, double latitude,
                           int z)
    {
        const QPointF pixel = WorldTileRenderer::project(longitude, latitude, z);
        const int x = int(pixel.x()) / WorldTileRenderer::tileSize;
        // A point at or beyond the map's bottom edge projects to y = tileSize·2^z or more, so y is
        // held on the last pixel row; at zoom 1 that is 2·tileSize−1, in tile row 1.
        const int y = std::min(int(pixel.y()), WorldTileRenderer::tileSize * (1 << z) - 1) /
                      WorldTileRenderer::tileSize;
        const QImage tile = renderer.render(z, x, y);
        // The column is the global x modulo tileSize. The row is the offset from the tile's top,
        // clamped again for the same bottom-edge case.
        return tile.pixelColor(int(pixel.x()) % WorldTileRenderer::tileSize,
                               std::min(int(pixel.y()) - y * WorldTileRenderer::tileSize,
                                        WorldTileRenderer::tileSize - 1));
    }

private slots:
    void landAndSea_data()
    {
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("isLand");
        QTest::newRow("central Africa") << 20.0 << 5.0 << 0 << true;
        QTest::newRow("mid Atlantic") << -30.0 << 0.0 << 0 << false;
        QTest::newRow("Norwegian Sea, where a ring across the antimeridian drew a band")
            << 0.0 << 68.0 << 1 << false;
        QTest::newRow("Chukotka, across the antimeridian") << 175.0 << 66.0 << 2 << true;
        QTest::newRow("Pacific at Fiji's latitude") << -120.0 << -16.5 << 1 << false;
        QTest::newRow("Antarctica down to the map's edge") << 45.0 << -85.0 << 2 << true;
    }

    void landAndSea()
    {
        QFETCH(double, longitude);
        QFETCH(double, latitude);
        QFETCH(int, zoom);
        QFETCH(bool, isLand);
        // The renderer and its land are built once and shared by every row of the data table.
        static const WorldTileRenderer renderer(land());
        const QColor colour = colourAt(renderer, longitude, latitude, zoom);
        QCOMPARE(colour, isLand ? WorldTileRenderer::land() : WorldTileRenderer::sea());
    }

    void notGeoJsonIsAnError()
    {
        QString error;
        // "<kml/>" is not GeoJSON, so read must return no polygons and must also fill in the
        // error.
        QVERIFY(LandPolygons::read("<kml/>", &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void committedTilesAreWhatTheGeneratorDraws()
    {
        QTemporaryDir out;
        QProcess tool;
        tool.start(WORLD_TILES_EXECUTABLE,
                   {"--geojson", PELAGRIN_SOURCE_DIR "/tools/world-tiles/land-110m.geojson",
                    "--out", out.path()});
        // waitForFinished returns false if the generator is still running after 60 seconds.
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        const QDir committed(PELAGRIN_SOURCE_DIR "/survey-logger/gui/offline_tiles");
        // Only files matching this pattern are compared, and there must be exactly 21, so a
        // missing or extra committed tile fails here.
        const QStringList names = committed.entryList({"osm_100-l-3-*.png"}, QDir::Files);
        QCOMPARE(names.size(), 21);
        for (const QString& name : names) {
            // Both images are converted to RGB32 so that a different stored PNG format does not
            // count as a difference, only the pixel values.
            QCOMPARE(QImage(committed.filePath(name)).convertToFormat(QImage::Format_RGB32),
                     QImage(QDir(out.path()).filePath(name)).convertToFormat(QImage::Format_RGB32));
        }
    }
};

QTEST_GUILESS_MAIN(TestWorldTiles)
#include "tst_WorldTiles.moc"
