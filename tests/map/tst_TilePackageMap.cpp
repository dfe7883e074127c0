/*
 * Drives TilePackageMap against a real MapView in an offscreen QQuickWindow. Each case builds its
 * own PositionHub, MapConfiguration and MapHandler and uses the sample USA tile package from the
 * source tree. A package finishes loading later, so cases poll with QTRY_ until isLoaded or a
 * logged failure. A package that fails leaves the view on the built-in world tiles, whose count
 * builtInTileCount gives. Fixes are sent through the shared LocationHandler instance, which each
 * Parts hub follows. The cases cover marker sizes, loading order, refused and damaged packages,
 * the overlays, delayed rescaling, zoom, recenter, colour schemes, survey areas and identify.
 */
#include "DamagedMbtiles.h"
#include "map/MapHandler.h"
#include "map/TilePackageMap.h"
#include "MessageCapture.h"
#include "TilePackageBuilder.h"

#include <FolderTileSource.h>
#include <MapScale.h>
#include <MapView.h>
#include <memory>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString usaPackage = QStringLiteral(PELAGRIN_SOURCE_DIR "/tests/data/tilepackage/Usa.tpkx");
const QString geoJsonFolder = QStringLiteral(PELAGRIN_SOURCE_DIR "/tests/data/geojson/");

LocationHandler::Location fix(double latitude, double longitude)
{
    LocationHandler::Location location;
    location.latitude = latitude;
    location.longitude = longitude;
    // Only position and a current time stamp in seconds are set; other fields keep the Location
    // defaults.
    location.timestamp = QDateTime::currentSecsSinceEpoch();
    return location;
}

// Returns the full path, so the result can be passed directly to the loaders.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return file.fileName();
}

// The tiles of the built-in world map, which a package that cannot be read falls back to.
qsizetype builtInTileCount()
{
    // Counted anew from the built-in folder, so the comparisons need no fixed tile number.
    return FolderTileSource(MapHandler::builtInTileFolder()).tileCount();
}

} // namespace

// The tile-package map on a real map item in an offscreen window, over a hub of its own
// that follows the one location relay, with the real sample package.
class TestTilePackageMap : public QObject
{
    Q_OBJECT

    struct Parts
    {
        PositionHub position{*LocationHandler::instance()};
        MapConfiguration configuration;
        MapHandler hub{position, configuration};
        QQuickWindow window;
        // Made as a child item of the window's content, so the window's scene holds the view.
        MapView* view = new MapView(window.contentItem());
        // Built last, over the hub above and the shared relay.
        TilePackageMap map{hub, *LocationHandler::instance()};

        Parts()
        {
            // The window and the view share one 800 by 600 size, and the extent checks below test
            // points against that rectangle.
            window.resize(800, 600);
            view->setSize(QSizeF(800, 600));
            // A cap of 40 matches the sizing rows, and the wall clock in seconds lets freshly
            // stamped fixes count as received.
            configuration.setMaxMarkerSize(40);
            position.setClock([] { return QDateTime::currentSecsSinceEpoch(); });
        }
    };
    std::unique_ptr<Parts> f;

    // Sets the view and the package and waits for the package to be shown.
    void showPackage()
    {
        f->map.setMapView(f->view);
        f->map.setTilePackage(usaPackage);
        // isLoaded turns true only after loading has finished, so this polls the event loop until
        // then.
        QTRY_VERIFY(f->map.isLoaded());
    }

private slots:
    void init() { f = std::make_unique<Parts>(); }
    void cleanup() { f.reset(); }

    void markerSizes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("cap");
        QTest::addColumn<double>("size");
        // At scale 24000 or closer, or with no scale, the size depends on the count alone: 12 for
        // one bird and 28 for ten, capped at the limit. Four times farther out halves it (12 to 6,
        // 28 to 14), down to a floor of 6. A cap of 4 gives 4 when no shrinking is needed, yet far
        // out the floor of 6 is returned.
        QTest::newRow("one bird at 1:24000") << 1 << 24000.0 << 40 << 12.0;
        QTest::newRow("ten birds") << 10 << 24000.0 << 40 << 28.0;
        QTest::newRow("a thousand, capped") << 1000 << 24000.0 << 40 << 40.0;
        QTest::newRow("count 0 as count 1") << 0 << 24000.0 << 40 << 12.0;
        QTest::newRow("closer in: full size") << 10 << 6000.0 << 40 << 28.0;
        QTest::newRow("four times farther out: the floor") << 1 << 96000.0 << 40 << 6.0;
        QTest::newRow("four times farther out, ten birds") << 10 << 96000.0 << 40 << 14.0;
        QTest::newRow("no view: full size") << 10 << 0.0 << 40 << 28.0;
        QTest::newRow("the cap wins over the floor") << 1 << 24000.0 << 4 << 4.0;
        QTest::newRow("far out with a small cap: the floor") << 1 << 1e9 << 4 << 6.0;
    }

    void markerSizes()
    {
        QFETCH(int, count);
        QFETCH(double, scale);
        QFETCH(int, cap);
        QFETCH(double, size);
        QCOMPARE(TilePackageMap::markerSize(count, scale, cap), size);
    }

    void bothOrdersShowThePackageOnItsExtent_data()
    {
        QTest::addColumn<bool>("viewFirst");
        QTest::newRow("view, then package") << true;
        QTest::newRow("package, then view") << false;
    }

    void bothOrdersShowThePackageOnItsExtent()
    {
        QFETCH(bool, viewFirst);
        QSignalSpy pathChanged(&f->map, &TilePackageMap::tilePackagePathChanged);
        QSignalSpy basemap(&f->map, &TilePackageMap::basemapUpdated);
        if (viewFirst) {
            f->map.setMapView(f->view);
        }
        // Given as a file URL, the path is kept as the plain local path.
        f->map.setTilePackage(QUrl::fromLocalFile(usaPackage).toString());
        if (!viewFirst) {
            f->map.setMapView(f->view);
        }
        QTRY_VERIFY(f->map.isLoaded());
        QCOMPARE(f->map.tilePackagePath(), usaPackage);
        QCOMPARE(pathChanged.count(), 1);
        QCOMPARE(basemap.count(), 1);
        // The sample package holds 144 tiles.
        QCOMPARE(f->view->tileCount(), 144);
        // The whole package in view: centred in the USA, farthest out at level 0.
        QVERIFY(f->view->center().longitude() > -125 && f->view->center().longitude() < -120);
        // Minimum zoom level 0 lets the view zoom out to the whole package.
        QVERIFY(qAbs(f->view->minimumZoomLevel()) < 1e-3);
        // Both corners must map inside the 800 by 600 view, with one pixel of slack on each side.
        for (const QGeoCoordinate corner :
             {QGeoCoordinate(18.93, -178.2), QGeoCoordinate(71.4, -66.97)}) {
            const QPointF at = f->view->fromCoordinate(corner);
            QVERIFY(QRectF(-1, -1, 802, 602).contains(at));
        }
        QVERIFY(f->view->zoomLevel() > 3); // and not more than that

        // The same package again: nothing happens.
        f->map.setTilePackage(usaPackage);
        QCOMPARE(pathChanged.count(), 1);
        QCOMPARE(basemap.count(), 1);
    }

    void packagesThatCannotBeShown()
    {
        QTemporaryDir dir;
        f->map.setMapView(f->view);
        MessageCapture messages;
        // An empty path only logs a warning. The failure spy is made after this call, so that call
        // is not counted among the failures.
        f->map.setTilePackage("");
        QVERIFY(messages.contains("Invalid file path!"));
        QSignalSpy failures(&f->configuration, &MapConfiguration::basemapFailed);
        // A missing file fails at once: the path stays empty, and basemapFailed gives the reason
        // right after a colon. The log line for unreadable packages below has a space before that
        // colon instead.
        f->map.setTilePackage(dir.filePath("gone.tpkx"));
        QVERIFY(messages.contains("Tile package not found: " + dir.filePath("gone.tpkx")));
        QVERIFY(f->map.tilePackagePath().isEmpty());
        QCOMPARE(failures.takeFirst().at(0).toString(),
                 "Failed to load tile package " + dir.filePath("gone.tpkx") + ": no such file");
        // The map falls back to the built-in world map.
        QCOMPARE(f->view->tileCount(), builtInTileCount());
        // A Windows file URL names the drive path.
        f->map.setTilePackage("file:///C:/maps/area.tpk");
        QVERIFY(messages.contains("Tile package not found: C:/maps/area.tpk"));

        // A text file with a package extension is found but is not a zip archive. That failure is
        // reported later, so the log is polled for it.
        const QString notAPackage = writeFile(dir, "notes.tpk", "survey notes");
        f->map.setTilePackage(notAPackage);
        QTRY_VERIFY(!messages.lines()
                         .filter(QRegularExpression("^Failed to load tile package " +
                                                    QRegularExpression::escape(notAPackage) +
                                                    " : not a zip archive"))
                         .isEmpty());
        // After the failure, isLoaded is false and loadFailed is true.
        QVERIFY(!f->map.isLoaded());
        QVERIFY(f->map.loadFailed());
        QVERIFY(failures.last().at(0).toString().startsWith("Failed to load tile package " +
                                                            notAPackage + ": not a zip archive"));
        QCOMPARE(f->view->tileCount(), builtInTileCount());
        // A package that can be read replaces the world map.
        f->map.setTilePackage(usaPackage);
        QTRY_VERIFY(f->map.isLoaded());
        QVERIFY(!f->map.loadFailed());
        QCOMPARE(f->view->tileCount(), 144);
        // Switching from the shown package to the unreadable one drops its 144 tiles once the
        // failure is known.
        f->map.setTilePackage(notAPackage);
        QTRY_COMPARE(f->view->tileCount(), builtInTileCount());
        // The graphics stay usable over the empty map.
        f->map.displayObservation("T1", -150, 58, "BLKI", 3, "2026-12-16 10:00:00");
        // One observation adds a marker and a text label, which makes two graphics.
        QCOMPARE(f->map.observationOverlay()->count(), 2);
    }

    // An MBTiles file damaged after it was chosen: the map draws what it can read and the
    // status line is told once, naming the file and SQLite's reason, however many tiles fail.
    void aDamagedMbtilesFileIsToldOnce()
    {
        // The damaged file is made with GDAL, so the case is skipped where gdal_translate is not
        // on the PATH.
        if (QStandardPaths::findExecutable("gdal_translate").isEmpty()) {
            QSKIP("GDAL writes the basemap");
        }
        QTemporaryDir dir;
        QString original;
        const QString damaged = damagedMbtiles(dir, &original);
        QVERIFY(!damaged.isEmpty());
        MessageCapture messages;
        QSignalSpy failures(&f->configuration, &MapConfiguration::basemapFailed);
        f->map.setMapView(f->view);
        f->map.setMbtiles(damaged);
        // The window is shown so the view draws and reads tiles. A damaged tile is only found by
        // reading it, which is why the timeout is long.
        f->window.show();
        QTRY_COMPARE_WITH_TIMEOUT(failures.count(), 1, 20000);
        QVERIFY2(failures.first().at(0).toString().startsWith(
                     "MBTiles file " + damaged + " is damaged, some tiles are not drawn: "),
                 qPrintable(failures.first().at(0).toString()));
        // Every further tile that fails stays quiet: zooming in reads other tiles.
        f->map.zoomIn();
        f->map.zoomIn();
        // This gives the tile reads of the new zoom levels time to happen before the count is
        // checked again.
        QTest::qWait(500);
        QCOMPARE(failures.count(), 1);
    }

    // A package stating a bundle or tile size no real package has is refused when it is
    // opened, with its reason, before any tile is read: once chosen in the settings, it
    // would otherwise take the program down at every start.
    void packagesOutOfBoundsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("reason");
        // The from texts are the configuration entries the builder writes, and each row swaps in a
        // value outside the limits named in its reason.
        const QByteArray packetSize("\"packetSize\": 128");
        QTest::newRow("bundle size 20000")
            << packetSize << QByteArray("\"packetSize\": 20000")
            << "the bundle size 20000 in the configuration is not a power of two from 1 to 1024";
        QTest::newRow("bundle size 200000")
            << packetSize << QByteArray("\"packetSize\": 200000")
            << "the bundle size 200000 in the configuration is not a power of two from 1 to 1024";
        QTest::newRow("tiles 4096 px wide")
            << QByteArray("\"cols\": 256") << QByteArray("\"cols\": 4096")
            << "the tile size 4096 x 256 px in the configuration is not within 128 to 1024 px";
    }

    void packagesOutOfBoundsAreRefused()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("area.tpkx");
        TilePackageBuilder builder(TilePackageBuilder::Layout::Tpkx);
        builder.editConfiguration(from, to);
        // Two tiles make a package that is readable apart from the edited value.
        builder.addTile({0, 0, 0, TilePackageBuilder::image(Qt::red)});
        builder.addTile({1, 0, 1, TilePackageBuilder::image(Qt::blue)});
        QString error;
        QVERIFY(builder.write(path, &error));
        f->map.setMapView(f->view);
        MessageCapture messages;
        f->map.setTilePackage(path);
        // The refusal uses the same log line as other load failures, with the reason after " : ".
        QTRY_VERIFY(messages.contains("Failed to load tile package " + path + " : " + reason));
        QVERIFY(!f->map.isLoaded());
        // The refused package leaves the world map in place.
        QCOMPARE(f->view->tileCount(), builtInTileCount());
    }

    void observationsAndTheirRemoval()
    {
        MessageCapture messages;
        // Without a view the call is refused with a message and draws nothing, as the count of 0
        // after showPackage shows.
        f->map.displayObservation("T1", -150, 58, "BLKI", 3, "2026-12-16 10:00:00");
        QVERIFY(messages.contains("displayObservation called before the map view was set"));
        showPackage();
        QCOMPARE(f->map.observationOverlay()->count(), 0);

        f->map.displayObservation("T1", -150, 58, "BLKI", 3, "2026-12-16 10:00:00");
        f->map.displayObservation("T1", -150.1, 58, "COMU", 10, "2026-12-16 10:00:00");
        f->map.displayObservation("T1", -150.2, 58, "NOFU", 1, "2026-12-16 10:05:00");
        // The track goes to its own overlay, so the observation overlay holds only three markers
        // and three labels.
        f->map.updateMapTrack({QVariantList{-150.0, 58.0}, QVariantList{-150.2, 58.1}});
        GraphicsOverlay* observations = f->map.observationOverlay();
        QCOMPARE(observations->count(), 6);
        // Each observation adds its marker before its label, so indices 0 and 1 belong to the
        // first call.
        const Graphic& marker = observations->at(0);
        const Graphic& label = observations->at(1);
        QCOMPARE(marker.symbol.kind, Symbol::Kind::Marker);
        QCOMPARE(label.symbol.kind, Symbol::Kind::Text);
        QCOMPARE(label.symbol.text, QString("BLKI"));
        QCOMPARE(label.symbol.offset, QPointF(20, 12));
        QCOMPARE(label.symbol.haloColor, QColor("white")); // reads on any basemap
        // Marker and label carry the same attributes, so deleting by time stamp finds both of
        // them.
        QCOMPARE(marker.attributes, label.attributes);
        QCOMPARE(marker.attributes.value("count").toInt(), 3);
        QCOMPARE(marker.attributes.value("name").toString(), QString("circle"));
        // The call takes longitude then latitude, so -150, 58 lands at latitude 58.
        QCOMPARE(marker.geometry.coordinate(), QGeoCoordinate(58, -150));

        // Two observations share a time stamp: both markers and labels go.
        f->map.deleteObservation("2026-12-16 10:00:00");
        QCOMPARE(observations->count(), 2);
        // Only the marker and label of the 10:05 observation remain.
        QCOMPARE(observations->at(0).attributes.value("species").toString(), QString("NOFU"));
        f->map.deleteGraphics();
        QCOMPARE(observations->count(), 0);
        // deleteGraphics empties the observations and leaves the track.
        QCOMPARE(f->map.trackOverlay()->count(), 1);
    }

    void theTrack()
    {
        showPackage();
        MessageCapture messages;
        // A point is kept only with exactly two numbers. The three-value point and the non-list
        // entry are dropped, which leaves a line through the first and last points.
        f->map.updateMapTrack({QVariantList{-150.0, 58.0}, QVariantList{-150.1, 58.1, 3.0},
                               QVariant("x"), QVariantList{-150.2, 58.2}});
        QCOMPARE(f->map.trackOverlay()->count(), 1);
        QCOMPARE(f->map.trackOverlay()->at(0).geometry.parts.first(),
                 QList<QPointF>({{-150.0, 58.0}, {-150.2, 58.2}}));
        for (const QVariantList& track :
             {QVariantList{}, QVariantList{QVariantList{-150.0, 58.0, 1.0}}}) {
            f->map.updateMapTrack(track);
            QCOMPARE(f->map.trackOverlay()->count(), 0);
        }
        QCOMPARE(messages.lines().count("Tracklog is empty! "), 2);
        f->map.updateMapTrack({QVariantList{-150.0, 58.0}});
        f->map.clearTrack();
        QCOMPARE(f->map.trackOverlay()->count(), 0);
    }

    // Before the run's first fix there is no vessel to draw: no dot, no rings.
    void noVesselBeforeTheFirstFix()
    {
        showPackage();
        // No fix has come through the relay since this hub was built.
        QVERIFY(!f->position.hasFix());
        QVERIFY(!f->map.locationOverlay()->isVisible());
        // A relayed fix makes the vessel overlay visible, with the dot at index 0.
        LocationHandler::instance()->locationReceived(fix(57.5, -170.25));
        QVERIFY(f->map.locationOverlay()->isVisible());
        QCOMPARE(f->map.locationOverlay()->at(0).geometry.coordinate(),
                 QGeoCoordinate(57.5, -170.25));
    }

    void ringsFollowEachFixWithTheHubsRadii()
    {
        showPackage();
        f->hub.setAutopan(true);
        // Ring one is set to 500 m and ring four to 8000 m.
        f->hub.setBufferOneRadius(500);
        f->hub.setBufferFourRadius(8000);
        LocationHandler::instance()->locationReceived(fix(57.5, -170.25));
        GraphicsOverlay* location = f->map.locationOverlay();
        // The count is the vessel dot plus four rings.
        QCOMPARE(location->count(), 5);
        QCOMPARE(location->at(0).geometry.coordinate(), QGeoCoordinate(57.5, -170.25));
        // Measures a ring's radius as the distance from the fix to the eighth vertex of the ring
        // outline. Outline points hold longitude in x and latitude in y.
        auto ringRadius = [&](int ring) {
            const QPointF p = location->at(ring).geometry.parts.first().at(7);
            return QGeoCoordinate(57.5, -170.25).distanceTo(QGeoCoordinate(p.y(), p.x()));
        };
        QVERIFY(qAbs(ringRadius(1) - 500) < 1);
        QVERIFY(qAbs(ringRadius(4) - f->hub.bufferFourRadius()) < 1);
        // The map followed the vessel without zooming.
        const double scale = f->view->mapScale();
        QVERIFY(qAbs(f->view->center().longitude() + 170.25) < 1e-6);

        // The new 2000 m radius applies to the ring drawn at the next fix.
        f->hub.setBufferOneRadius(2000);
        f->hub.setAutopan(false);
        LocationHandler::instance()->locationReceived(fix(57.6, -170.3));
        QCOMPARE(location->at(0).geometry.coordinate(), QGeoCoordinate(57.6, -170.3));
        QVERIFY(
            qAbs(QGeoCoordinate(57.6, -170.3)
                     .distanceTo(QGeoCoordinate(location->at(1).geometry.parts.first().at(7).y(),
                                                location->at(1).geometry.parts.first().at(7).x())) -
                 2000) < 1);
        // With autopan off, the centre stays at the old fix.
        QVERIFY(qAbs(f->view->center().longitude() + 170.25) < 1e-6);
        QCOMPARE(f->view->mapScale(), scale);

        // A fix marked invalid moves nothing.
        LocationHandler::Location invalid = fix(0, 0);
        // An invalid fix at 0, 0 leaves the dot at the previous fix.
        invalid.invalid = true;
        LocationHandler::instance()->locationReceived(invalid);
        QCOMPARE(location->at(0).geometry.coordinate(), QGeoCoordinate(57.6, -170.3));
    }

    void aBurstOfScaleChangesRescalesOnce()
    {
        showPackage();
        f->view->setMapScale(24000);
        f->map.displayObservation("T1", -150, 58, "COMU", 10, "2026-12-16 10:00:00");
        // At scale 24000, ten birds give 28, as in the sizing rows.
        QCOMPARE(f->map.observationOverlay()->at(0).symbol.size, 28.0);
        QSignalSpy changes(f->map.observationOverlay(), &GraphicsOverlay::changed);
        // Five scale changes to about four times farther out arrive in quick succession, each
        // followed by a direct call to the scale handler.
        for (int i = 0; i < 5; ++i) {
            f->view->setMapScale(24000 * 4 * (1 + i * 1e-6));
            f->map.mapScaleChanged();
        }
        // Right after the burst nothing is resized yet, because the rescale waits for its delay.
        QCOMPARE(f->map.observationOverlay()->at(0).symbol.size, 28.0);
        // The delayed rescale gives the four-times-farther size for ten birds. The value is
        // rounded because the last scale is slightly above 96000.
        QTRY_COMPARE(qRound(f->map.observationOverlay()->at(0).symbol.size), 14);
        // Waiting two more delays shows no further rescale.
        QTest::qWait(2 * TilePackageMap::rescaleDelayMs);
        QCOMPARE(changes.count(), 1);                                   // one marker, resized once
        QCOMPARE(f->map.observationOverlay()->at(1).symbol.size, 12.0); // labels keep theirs

        // Markers hidden with a cap of 0, shown and resized again with 40.
        f->hub.setMaxMarkerSize(0);
        // A cap of 0 hides the whole observation overlay.
        QVERIFY(!f->map.observationOverlay()->isVisible());
        f->view->setMapScale(24000);
        f->hub.setMaxMarkerSize(40);
        QVERIFY(f->map.observationOverlay()->isVisible());
        // Raising the cap resizes at once, without waiting for the delay.
        QCOMPARE(f->map.observationOverlay()->at(0).symbol.size, 28.0);
    }

    void zoomAndRecenter()
    {
        showPackage();
        const double minimumScale = 591657527.591555; // level 0 of the package
        f->view->setMapScale(100000);
        // Each step halves or doubles the scale: 100000 to 50000 and back.
        f->map.zoomIn();
        QVERIFY(qAbs(f->view->mapScale() - 50000) < 1);
        f->map.zoomOut();
        QVERIFY(qAbs(f->view->mapScale() - 100000) < 1);
        // From three quarters of the farthest scale, zoomOut stops at that scale, and a second
        // call stays there.
        f->view->setMapScale(minimumScale * 0.75);
        f->map.zoomOut(); // not beyond the package's farthest level
        QVERIFY(qAbs(f->view->mapScale() / minimumScale - 1) < 1e-9);
        f->map.zoomOut();
        QVERIFY(qAbs(f->view->mapScale() / minimumScale - 1) < 1e-9);

        // Before the first fix Recenter shows the package, not a made-up vessel position.
        f->view->setCenter(QGeoCoordinate(40, -100));
        f->view->setMapScale(100000);
        f->hub.recenter();
        // Without a fix, recenter neither takes recenterScale nor moves to the hub's default
        // position.
        QVERIFY(qAbs(f->view->mapScale() - TilePackageMap::recenterScale) > 1);
        QVERIFY(qAbs(f->view->center().latitude() - f->position.currentPosition().latitude()) > 1);

        // After a fix, recenter turns autopan back on, zooms to recenterScale and centres on the
        // fix.
        LocationHandler::instance()->locationReceived(fix(57.5, -170.25));
        f->hub.setAutopan(false);
        f->view->setCenter(QGeoCoordinate(40, -100));
        f->hub.recenter();
        QVERIFY(f->hub.autopan());
        QVERIFY(qAbs(f->view->mapScale() - TilePackageMap::recenterScale) < 1);
        QVERIFY(qAbs(f->view->center().latitude() - 57.5) < 1e-6);
        // The centre is in metres, the position in degrees: a map that moved counts as
        // panned.
        QVERIFY(f->map.wasPanned());
    }

    // The views give the colours of their scheme: what is drawn already takes them, by
    // overlay and kind, and what is drawn next too; a name the map does not know, or no
    // colour, changes nothing.
    void coloursOfTheScheme()
    {
        showPackage();
        f->map.displayObservation("T1", -150, 58, "BLKI", 3, "2026-12-16 10:00:00");
        f->map.updateMapTrack({QVariantList{-150.0, 58.0}, QVariantList{-150.2, 58.1}});
        f->map.loadGeoJson(geoJsonFolder + "s1.5_featurecollection.geojson");
        // Holds every colour entry the map reads, plus "sky", which it does not read. The repeated
        // "areaLine" key replaces the first one when the map is built, so it holds a string that
        // is not a colour and area lines keep their default red.
        const QVariantMap night{
            {"sighting", QColor("#b00000")},      {"halo", QColor("#000000")},
            {"track", QColor("#d00000")},         {"vessel", QColor("#c00000")},
            {"areaPoint", QColor("#700000")},     {"areaLine", QColor("#800000")},
            {"areaFill", QColor("#64500000")},    {"sky", QColor("white")},
            {"areaLine", QString("not a colour")}};
        QSignalSpy changed(&f->map, &TilePackageMap::coloursChanged);
        f->map.setColours(night);
        // All colours arrive in one call, so there is one coloursChanged.
        QCOMPARE(changed.count(), 1);
        // Drawn after the change, this observation must take the new colour too.
        f->map.displayObservation("T1", -150.1, 58, "NOFU", 1, "2026-12-16 10:05:00");
        // Collects the distinct colours of one symbol kind. A single expected colour therefore
        // means every graphic of that kind took it.
        const auto colourOf = [](GraphicsOverlay* overlay, Symbol::Kind kind) {
            QSet<QRgb> colours;
            for (const Graphic& graphic : overlay->graphics()) {
                if (graphic.symbol.kind == kind) {
                    colours.insert(graphic.symbol.color.rgba());
                }
            }
            return colours;
        };
        const QRgb sighting = QColor("#b00000").rgba();
        QCOMPARE(colourOf(f->map.observationOverlay(), Symbol::Kind::Marker), QSet<QRgb>{sighting});
        QCOMPARE(colourOf(f->map.observationOverlay(), Symbol::Kind::Text), QSet<QRgb>{sighting});
        for (const Graphic& graphic : f->map.observationOverlay()->graphics()) {
            if (graphic.symbol.kind == Symbol::Kind::Text) {
                QCOMPARE(graphic.symbol.haloColor, QColor("#000000"));
            }
        }
        QCOMPARE(colourOf(f->map.trackOverlay(), Symbol::Kind::Line),
                 QSet<QRgb>{QColor("#d00000").rgba()});
        // The vessel dot and its rings both take the vessel colour.
        QCOMPARE(colourOf(f->map.locationOverlay(), Symbol::Kind::Marker),
                 QSet<QRgb>{QColor("#c00000").rgba()});
        QCOMPARE(colourOf(f->map.locationOverlay(), Symbol::Kind::Line),
                 QSet<QRgb>{QColor("#c00000").rgba()});
        QCOMPARE(colourOf(f->map.geoJsonOverlay(), Symbol::Kind::Marker),
                 QSet<QRgb>{QColor("#700000").rgba()});
        QCOMPARE(colourOf(f->map.geoJsonOverlay(), Symbol::Kind::Line),
                 QSet<QRgb>{QColor("red").rgba()}); // "not a colour" kept the day's
        QCOMPARE(colourOf(f->map.geoJsonOverlay(), Symbol::Kind::Fill),
                 QSet<QRgb>{QColor("#64500000").rgba()});
        f->map.setColours(night);
        QCOMPARE(changed.count(), 1); // the same colours again: no change
    }

    void surveyAreas()
    {
        QTemporaryDir dir;
        MessageCapture messages;
        // Without a view, loading only warns and draws nothing.
        f->map.loadGeoJson(geoJsonFolder + "s1.5_featurecollection.geojson");
        QVERIFY(messages.contains("MapView not initialized!"));
        showPackage();
        f->map.loadGeoJson(geoJsonFolder + "s1.5_featurecollection.geojson");
        GraphicsOverlay* areas = f->map.geoJsonOverlay();
        QCOMPARE(areas->count(), 3);
        QCOMPARE(areas->at(0).geometry.kind, Geometry::Kind::Point);
        QCOMPARE(areas->at(0).attributes.value("prop0").toString(), QString("value0"));
        // The second feature keeps its four vertices.
        QCOMPARE(areas->at(1).geometry.parts.first().size(), 4);
        QCOMPARE(areas->at(2).geometry.kind, Geometry::Kind::Polygon);
        QCOMPARE(areas->at(2).symbol.color, QColor(0, 255, 0, 100));

        // Each case rewrites area.geojson and loads it; graphicsAfter is the overlay count
        // afterwards.
        struct Case
        {
            const char* text;
            const char* warning; // nullptr: no warning
            int graphicsAfter;
        };
        // Documents that give no graphic, an empty collection included, leave the three drawn
        // areas. The last document replaces them with one graphic, dropping the MultiPolygon, the
        // feature without geometry, the three-value Point and the lower-case type.
        const Case cases[] = {
            {R"({"type": "FeatureCollection", "features": []})", nullptr, 3},
            {R"({"type": "Feature", "geometry": {"type": "Point", "coordinates": [1, 2]}})",
             "GeoJSON does not contain a valid 'features' array!", 3},
            {"not json", "Invalid GeoJSON format!", 3},
            {"[1, 2]", "Invalid GeoJSON format!", 3},
            {R"({"features": [
                {"geometry": {"type": "MultiPolygon", "coordinates": [[[[0, 0], [1, 0], [1, 1]]]]}},
                {"properties": {"name": "no geometry"}},
                {"geometry": {"type": "Point", "coordinates": [1, 2, 3]}},
                {"geometry": {"type": "point", "coordinates": [1, 2]}},
                {"geometry": {"type": "LineString", "coordinates": [[0, 0], [1, 1, 5], [2, 2]]}}]})",
             nullptr, 1}};
        for (const Case& c : cases) {
            messages.clear();
            f->map.loadGeoJson(writeFile(dir, "area.geojson", c.text));
            QVERIFY2(c.warning ? messages.contains(c.warning) : messages.lines().isEmpty(), c.text);
            QCOMPARE(areas->count(), c.graphicsAfter);
        }
        // The remaining graphic has two vertices: the LineString without its three-value point.
        QCOMPARE(areas->at(0).geometry.parts.first().size(), 2);
        f->map.loadGeoJson(dir.filePath("missing.geojson"));
        // A missing file only warns and keeps what is drawn.
        QVERIFY(messages.contains("Failed to open GeoJSON file!"));
        QCOMPARE(areas->count(), 1);
        f->hub.removeGeoJsonFile(dir.filePath("area.geojson"));
        // clearGeoJson empties the area overlay.
        f->map.clearGeoJson();
        QCOMPARE(areas->count(), 0);
    }

    void identifyWritesTheAttributesOfTheAreaClicked()
    {
        showPackage();
        f->map.loadGeoJson(geoJsonFolder + "s1.5_featurecollection.geojson");
        // The click point is found through the view's own mapping of the coordinate to the screen.
        f->view->setViewpoint(QGeoCoordinate(0.5, 100.5), 2000000);
        MessageCapture messages;
        const QPointF inside = f->view->fromCoordinate(QGeoCoordinate(0.5, 100.5));
        // A hit writes one line naming the feature's attributes. The click at pixel 5, 5 hits no
        // area and writes nothing.
        f->map.identifyFeature(inside.x(), inside.y());
        QCOMPARE(messages.lines().size(), 1);
        QVERIFY2(messages.lines().first().contains("prop1"), qPrintable(messages.lines().first()));
        messages.clear();
        f->map.identifyFeature(5, 5);
        QVERIFY(messages.lines().isEmpty());
    }
};

QTEST_MAIN(TestTilePackageMap)
#include "tst_TilePackageMap.moc"
