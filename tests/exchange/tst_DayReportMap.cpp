#include "exchange/effort/TrackLines.h"
#include "exchange/report/DayReport.h"
#include "exchange/report/DayReportMap.h"

#include <cmath>
#include <FolderTileSource.h>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// The day report's map picture over a real tile folder: one level-0 tile of a single
// "land" colour, which the folder source stretches over every deeper level.
class TestDayReportMap : public QObject
{
    Q_OBJECT

    static constexpr QRgb land = 0xffe8dcb4;

    QTemporaryDir m_tiles;

    static TrackLines::Line lineOf(bool onEffort, double fromLongitude, double toLongitude)
    {
        TrackLines::Line line;
        line.onEffort = onEffort;
        TrackLines::Part part;
        for (int i = 0; i <= 20; ++i) {
            part.append({i * 10, 0.0, fromLongitude + (toLongitude - fromLongitude) * i / 20});
        }
        line.parts << part;
        return line;
    }

    static bool near(QRgb pixel, const QColor& colour)
    {
        return qAbs(qRed(pixel) - colour.red()) <= 12 &&
               qAbs(qGreen(pixel) - colour.green()) <= 12 &&
               qAbs(qBlue(pixel) - colour.blue()) <= 12;
    }

    // Whether a pixel of a short horizontal run about a point has the colour (a dashed line
    // has gaps).
    static bool runHolds(const QImage& image, QPoint at, const QColor& colour)
    {
        for (int dx = -8; dx <= 8; ++dx) {
            if (near(image.pixel(at + QPoint(dx, 0)), colour)) {
                return true;
            }
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(land);
        QVERIFY(tile.save(m_tiles.filePath(FolderTileSource::fileName({0, 0, 0}))));
    }

    // The day's track along the equator, on effort west of 0 and off effort east of it: the
    // picture is fitted to it, so the track crosses the middle row, its effort colour left
    // of the middle and its off-effort colour right of it, over the tiles.
    void trackShowsItsEffortColoursWhereItLies()
    {
        const FolderTileSource tiles(m_tiles.path());
        DayReportData data;
        data.track << lineOf(true, -1, 0) << lineOf(false, 0, 1);
        const MapPicture picture = DayReportMap(tiles, {}).draw(data, QSize(800, 500));
        const QImage& image = picture.image();
        QCOMPARE(image.size(), QSize(800, 500));
        const QPoint middle(400, 250);
        QVERIFY(near(image.pixel(middle + QPoint(-60, 0)), DayReportMap::onEffortColour));
        QVERIFY(near(image.pixel(middle + QPoint(-150, 0)), DayReportMap::onEffortColour));
        QVERIFY(runHolds(image, middle + QPoint(60, 0), DayReportMap::offEffortColour));
        QVERIFY(!runHolds(image, middle + QPoint(60, 0), DayReportMap::onEffortColour));
        QVERIFY(near(image.pixel(middle + QPoint(0, -80)), QColor(land)));
        QVERIFY(near(image.pixel(middle + QPoint(0, 80)), QColor(land)));
        // The track fills the width it was fitted to, within the margins.
        QVERIFY(!near(image.pixel(10, 250), DayReportMap::onEffortColour));
        QVERIFY(
            near(image.pixel(picture.pixelOf({-0.95, 0}).toPoint()), DayReportMap::onEffortColour));
        QVERIFY(picture.pixelOf({-1, 0}).x() < 200);
    }

    // A one-hour track across 180 degrees (cut there in two parts, as TrackLines draws it)
    // and a sighting each side: the picture is fitted to the 22 km sailed, not to the
    // world between its ends; the track runs through the middle of the picture, the
    // sightings beside it.
    void aTrackAcross180IsFittedToIt()
    {
        const FolderTileSource tiles(m_tiles.path());
        TrackLines lines(60);
        for (int minute = 0; minute <= 60; ++minute) {
            const double longitude = 179.9 + 0.2 * minute / 60;
            lines.addFix("2026-07-10", "T1", true,
                         {60 * minute, 0.0, longitude > 180 ? longitude - 360 : longitude});
        }
        DayReportData data;
        data.track = lines.lines();
        QCOMPARE(data.track.first().parts.size(), 2);
        data.sightings.append({"NOFU", 1, "08:10:00", QPointF(179.95, 0.01)});
        data.sightings.append({"BLKI", 1, "08:50:00", QPointF(-179.95, 0.01)});
        const MapPicture picture = DayReportMap(tiles, {}).draw(data, QSize(800, 500));
        const QImage& image = picture.image();
        QVERIFY2(picture.metresPerPixel() * 800 < 40000,
                 qPrintable(QString::number(picture.metresPerPixel())));
        const int row = int(std::lround(picture.pixelOf({180, 0}).y()));
        QVERIFY(qAbs(row - 250) < 20);
        for (const int x : {100, 250, 400, 550, 700}) {
            QVERIFY2(near(image.pixel(x, row - 1), DayReportMap::onEffortColour) ||
                         near(image.pixel(x, row), DayReportMap::onEffortColour) ||
                         near(image.pixel(x, row + 1), DayReportMap::onEffortColour),
                     qPrintable(QString::number(x)));
        }
        QVERIFY(near(image.pixel(400, 100), QColor(land)));
        // A sighting's dot on either side of the middle, within the picture's middle 60 %.
        const auto sightingPixels = [&](int fromX, int toX) {
            int count = 0;
            for (int y = 200; y < 260; ++y) {
                for (int x = fromX; x < toX; ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    count += qRed(pixel) > qGreen(pixel) + 40 && qRed(pixel) > qBlue(pixel) + 40;
                }
            }
            return count;
        };
        QVERIFY(sightingPixels(160, 400) > 10);
        QVERIFY(sightingPixels(400, 640) > 10);
    }

    // Sightings are dots over the track, larger for more individuals; survey areas are drawn
    // in their colour; without tiles the sea colour shows.
    void sightingsAndAreasOverTheSea()
    {
        const FolderTileSource none(m_tiles.filePath("empty"));
        DayReportData data;
        data.track << lineOf(true, -1, 1);
        data.sightings.append({"NOFU", 1, "08:00:00", QPointF(-0.5, 0.2)});
        data.sightings.append({"BLKI", 40, "08:00:00", QPointF(0.5, 0.2)});
        DayReportMap::Area area;
        area.closed = true;
        area.places = {{-0.8, -0.3}, {0.8, -0.3}, {0.8, -0.1}, {-0.8, -0.1}, {-0.8, -0.3}};
        const MapPicture picture = DayReportMap(none, {area}).draw(data, QSize(800, 500));
        const QImage& image = picture.image();
        const auto dotWidth = [&](const QPointF& place) {
            const QPoint centre = picture.pixelOf(place).toPoint();
            int width = 0;
            for (int dx = -20; dx <= 20; ++dx) {
                const QRgb pixel = image.pixel(centre + QPoint(dx, 0));
                width +=
                    qRed(pixel) > qGreen(pixel) + 40 && qRed(pixel) > qBlue(pixel) + 40 ? 1 : 0;
            }
            return width;
        };
        QVERIFY(dotWidth({-0.5, 0.2}) >= 4);
        QVERIFY(dotWidth({0.5, 0.2}) > dotWidth({-0.5, 0.2}) + 6);
        // The pixel the outline runs through (the pen covers it whole).
        const QPointF onEdge = picture.pixelOf({0, -0.3});
        const QPoint edge(int(std::floor(onEdge.x())), int(std::floor(onEdge.y())));
        QVERIFY(near(image.pixel(edge), DayReportMap::areaColour));
        QVERIFY(near(image.pixel(picture.pixelOf({0, 0.4}).toPoint()), DayReportMap::seaColour));
    }

    // The basemap is the settings' choice: a chosen package that cannot be read gives way to
    // the tile folder; a folder without tiles to the built-in world map.
    void basemapIsTheSettingsChoice()
    {
        const std::shared_ptr<const TileSource> folder =
            DayReport::basemapOf({true, m_tiles.filePath("missing.tpkx"), m_tiles.path()});
        QCOMPARE(folder->tileCount(), 1);
        QCOMPARE(folder->read({0, 0, 0}).pixel(5, 5), land);
        const std::shared_ptr<const TileSource> builtIn =
            DayReport::basemapOf({false, QString(), m_tiles.filePath("empty")});
        QVERIFY2(builtIn->describe({0, 0, 0}).startsWith(":/gui/offline_tiles/"),
                 qPrintable(builtIn->describe({0, 0, 0})));
    }
};

QTEST_GUILESS_MAIN(TestDayReportMap)
#include "tst_DayReportMap.moc"
