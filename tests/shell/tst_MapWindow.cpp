#include "entry/EntrySession.h"
#include "entry/ObservationForm.h"
#include "entry/TrackLogger.h"
#include "LogGuard.h"
#include "map/MapHandler.h"
#include "map/TilePackageMap.h"
#include "shell/AppCore.h"
#include "shell/AppStartup.h"
#include "shell/SettingsEditor.h"
#include "store/AppIdentity.h"
#include "store/DiagnosticLog.h"

#include <cmath>
#include <FolderTileSource.h>
#include <functional>
#include <memory>
#include <QColor>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString usaPackage = QStringLiteral(PELAGRIN_SOURCE_DIR "/tests/data/tilepackage/Usa.tpkx");

// A fix of the one location relay the window follows, arriving now.
void fixAt(double latitude, double longitude)
{
    LocationHandler::Location fix;
    fix.latitude = latitude;
    fix.longitude = longitude;
    fix.speed = 8.0f;
    fix.timestamp = QDateTime::currentSecsSinceEpoch();
    LocationHandler::instance()->locationReceived(fix);
}

// An MBTiles basemap of the sea west of the Pribilof Islands (171.5 to 169 W, 56 to 58.5 N)
// as GDAL writes it from a GeoTIFF: four coloured quarters under a grid of white lines, so
// that a grabbed frame shows which quarter lies where.
struct GdalBasemap
{
    static constexpr double west = -171.5, east = -169.0, south = 56.0, north = 58.5;
    static constexpr double earthRadius = 6378137.0;

    static QColor quarterColour(bool northern, bool eastern)
    {
        return northern ? (eastern ? QColor(40, 160, 70) : QColor(200, 50, 40))
                        : (eastern ? QColor(230, 190, 40) : QColor(50, 90, 200));
    }
    static double mercatorX(double longitude) { return earthRadius * qDegreesToRadians(longitude); }
    static double mercatorY(double latitude)
    {
        return earthRadius * std::log(std::tan(M_PI / 4 + qDegreesToRadians(latitude) / 2));
    }
    static double latitudeOf(double y)
    {
        return qRadiansToDegrees(std::atan(std::sinh(y / earthRadius)));
    }
    // The middle of a quarter, as the picture (and the map) place it.
    static QGeoCoordinate middleOf(bool northern, bool eastern)
    {
        const double y =
            mercatorY(south) + (mercatorY(north) - mercatorY(south)) * (northern ? 0.75 : 0.25);
        return QGeoCoordinate(latitudeOf(y), west + (east - west) * (eastern ? 0.75 : 0.25));
    }
    static QImage picture()
    {
        QImage image(1024, 1024, QImage::Format_RGB32);
        QPainter painter(&image);
        for (const bool northern : {true, false}) {
            for (const bool eastern : {true, false}) {
                painter.fillRect(eastern ? 512 : 0, northern ? 0 : 512, 512, 512,
                                 quarterColour(northern, eastern));
            }
        }
        painter.setPen(QPen(Qt::white, 3));
        for (int line = 64; line < 1024; line += 128) {
            painter.drawLine(line, 0, line, 1024);
            painter.drawLine(0, line, 1024, line);
        }
        return image;
    }
    static bool run(const QString& program, const QStringList& arguments)
    {
        QProcess tool;
        tool.start(program, arguments);
        if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0) {
            qWarning() << program << arguments << tool.readAllStandardError();
            return false;
        }
        return true;
    }
    // The picture as a Web Mercator GeoTIFF, then as MBTiles at GDAL's zoom for its
    // resolution, with three lower zooms by gdaladdo.
    static bool write(const QString& path)
    {
        const QString image = path + ".png";
        const QString geoTiff = path + ".tif";
        const auto number = [](double value) { return QString::number(value, 'f', 3); };
        return picture().save(image) &&
               run("gdal_translate",
                   {"-q", "-of", "GTiff", "-a_srs", "EPSG:3857", "-a_ullr", number(mercatorX(west)),
                    number(mercatorY(north)), number(mercatorX(east)), number(mercatorY(south)),
                    image, geoTiff}) &&
               run("gdal_translate", {"-q", "-of", "MBTILES", geoTiff, path}) &&
               run("gdaladdo", {"-q", "-r", "average", path, "2", "4", "8"});
    }
    static bool available()
    {
        return !QStandardPaths::findExecutable("gdal_translate").isEmpty() &&
               !QStandardPaths::findExecutable("gdaladdo").isEmpty();
    }
};

} // namespace

// The real main window as the program starts it, on the database and settings of a folder
// the test names (to start it again over the same files), driven with the observer's keys
// and clicks.
struct MapWindow
{
    AppStartup startup;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    std::unique_ptr<LogGuard> guard;

    bool start(const QTemporaryDir& store)
    {
        engine.setOfflineStoragePath(store.path());
        startup.prepare(engine, QFileInfo(PELAGRIN_EXECUTABLE).absolutePath(),
                        store.filePath("settings.ini"));
        guard = std::make_unique<LogGuard>(startup.core()->log());
        if (!startup.load(engine)) {
            return false;
        }
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!window || !QTest::qWaitForWindowExposed(window)) {
            return false;
        }
        for (QWindow* other : QGuiApplication::topLevelWindows()) {
            if (other->objectName() == QLatin1String("modeChooser") && other->isVisible()) {
                other->close();
            }
        }
        window->requestActivate();
        return QTest::qWaitForWindowActive(window);
    }

    AppCore& core() const { return *startup.core(); }
    QQuickItem* item(const char* name) const { return window->findChild<QQuickItem*>(name); }
    QQuickItem* visibleWithText(const QString& text) const
    {
        for (QQuickItem* item : window->findChildren<QQuickItem*>()) {
            if (item->property("text").toString() == text && item->isVisible()) {
                return item;
            }
        }
        return nullptr;
    }
    // A left click at the middle of an item once it has settled: a frame is drawn first, so
    // that a popup opened a moment ago has laid its buttons out where the click lands.
    void click(QQuickItem* item) const
    {
        QVERIFY(item);
        const auto middle = [item] {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        };
        QPoint at;
        for (int frame = 0; frame < 10 && at != middle(); ++frame) {
            at = middle();
            window->grabWindow(); // polishes and draws the scene as it stands
        }
        QTest::mouseClick(window, Qt::LeftButton, {}, middle());
    }
    // The sightings drawn on the tile-cache view.
    QList<QQuickItem*> markers() const
    {
        return window->findChildren<QQuickItem*>(QStringLiteral("observationMarker"));
    }
    int trackLength() const { return item("track")->property("pathLength").toInt(); }
    QGeoCoordinate centre() const
    {
        return item("customMapView")->property("center").value<QGeoCoordinate>();
    }

    // Ctrl+1 is the sample's Northern Fulmar key; Return stores the sighting.
    void keyFulmar() const
    {
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Return);
    }
    // Track points as the track-log timer stores them while acquiring, ten seconds apart,
    // along a line northwards from the latitude given.
    void logTrack(int points, double fromLatitude) const
    {
        core().session().setAcquisitionMode(true);
        QDateTime tick = QDateTime::currentDateTime().addSecs(-10 * points);
        core().trackLogger().setClock([&tick] { return tick; });
        for (int point = 0; point < points; ++point) {
            fixAt(fromLatitude + 0.01 * point, -170.25);
            tick = tick.addSecs(10);
            core().trackLogger().submitTrackPoint();
        }
        core().trackLogger().setClock([] { return QDateTime::currentDateTime(); });
    }
    // Settings, then OK, as the observer clicks them; choose runs while the dialog is open.
    // Under load the press on OK can land while the dialog still settles and count as one
    // beside it (which cancels); the observer then opens it and clicks OK again.
    void settingsOk(const std::function<void()>& choose = [] {}) const
    {
        QObject* dialog = window->findChild<QObject*>("settingsDialog");
        QSignalSpy accepted(dialog, SIGNAL(accepted()));
        for (int attempt = 0; attempt < 3 && accepted.isEmpty(); ++attempt) {
            click(item("settingsButton"));
            QTRY_VERIFY(dialog->property("opened").toBool());
            choose();
            click(buttonOf(dialog, "OK"));
            QTRY_VERIFY(!dialog->property("visible").toBool());
        }
        QCOMPARE(accepted.count(), 1);
        // What OK set off on the next turns of the event loop (a view built again, the
        // old one deleted) has happened.
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    static QQuickItem* buttonOf(QObject* dialog, const QString& text)
    {
        for (QQuickItem* button : dialog->findChildren<QQuickItem*>()) {
            if (button->inherits("QQuickAbstractButton") &&
                button->property("text").toString() == text && button->isVisible()) {
                return button;
            }
        }
        return nullptr;
    }
    // The colour the window shows at a place on the map view of that name, in a new frame.
    QColor colourAt(const char* mapName, const QGeoCoordinate& place) const
    {
        QQuickItem* map = item(mapName);
        if (map == nullptr) {
            return {};
        }
        QPointF inMap;
        QMetaObject::invokeMethod(map, "fromCoordinate", Q_RETURN_ARG(QPointF, inMap),
                                  Q_ARG(QGeoCoordinate, place));
        const QImage frame = window->grabWindow();
        const QPointF at = map->mapToScene(inMap) * frame.devicePixelRatio();
        return frame.pixelColor(at.toPoint());
    }
    static bool near(const QColor& shown, const QColor& expected)
    {
        return std::abs(shown.red() - expected.red()) < 24 &&
               std::abs(shown.green() - expected.green()) < 24 &&
               std::abs(shown.blue() - expected.blue()) < 24;
    }
    // Every quarter of the GDAL basemap where it lies on the map view.
    bool showsTheGdalBasemap(const char* mapName) const
    {
        for (const bool northern : {true, false}) {
            for (const bool eastern : {true, false}) {
                if (!near(colourAt(mapName, GdalBasemap::middleOf(northern, eastern)),
                          GdalBasemap::quarterColour(northern, eastern))) {
                    return false;
                }
            }
        }
        return true;
    }
    void wheelOver(QPointF inMap) const
    {
        QQuickItem* map = item("customMapView");
        const QPointF at = map->mapToScene(inMap);
        QWheelEvent notch(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &notch);
    }
    void dragMap(QPoint by) const
    {
        QQuickItem* map = item("customMapView");
        // From a point of open sea, away from the vessel and its sightings in the middle.
        const QPoint from =
            map->mapToScene(QPointF(map->width() / 4, map->height() * 3 / 4)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 5; ++step) {
            QTest::mouseMove(window, from + by * step / 5);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + by);
    }
};

// What the map of the main window shows over a day at sea: the vessel from its first fix,
// today's sightings and track through Settings OK, another basemap and a restart, a drag
// that holds until Recenter, and a tile package that cannot be read.
class TestMapWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppIdentity::apply(); }

    // Runs first: no fix has reached the program's one position hub yet.
    void noVesselAndNoPositionBeforeTheFirstFix()
    {
        QTemporaryDir store;
        MapWindow w;
        QVERIFY(w.start(store));
        QQuickItem* latitude = w.item("latitudeCell")->childItems().first();
        QQuickItem* longitude = w.item("longitudeCell")->childItems().first();
        QCOMPARE(latitude->property("text").toString(), QString("no fix"));
        QCOMPARE(longitude->property("text").toString(), QString("no fix"));
        QVERIFY(!w.item("positionDot")->isVisible());
        for (QObject* ring : w.item("customMapView")->children()) {
            if (ring->inherits("MapCircle") && ring->objectName().isEmpty()) {
                QVERIFY(!ring->property("visible").toBool());
            }
        }

        fixAt(57.5, -170.25);
        QTRY_COMPARE(latitude->property("text").toString(), QString("57.500000"));
        QCOMPARE(longitude->property("text").toString(), QString("-170.250000"));
        QVERIFY(w.item("positionDot")->isVisible());
        QVERIFY(qAbs(w.centre().latitude() - 57.5) < 1e-6);
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    void todaysSightingsAndTrackStayThroughSettingsOkAndARestart()
    {
        QTemporaryDir store;
        int zoom = 0;
        {
            MapWindow first;
            QVERIFY(first.start(store));
            MapHandler::instance()->recenter();
            first.logTrack(3, 57.5);
            first.keyFulmar();
            QTRY_COMPARE(first.markers().size(), 1);
            QTRY_COMPARE(first.trackLength(), 3);
            QQuickItem* map = first.item("customMapView");
            first.click(first.visibleWithText("+"));
            zoom = map->property("zoomLevel").toInt();
            QCOMPARE(zoom, 16);
            // A notch of the wheel beside the middle zooms about the pointer: the centre moves.
            const QGeoCoordinate before = first.centre();
            first.wheelOver(QPointF(map->width() / 4, map->height() / 4));
            QCOMPARE(map->property("zoomLevel").toInt(), ++zoom);
            const QGeoCoordinate centre = first.centre();
            QVERIFY(centre.distanceTo(before) > 1);

            first.settingsOk();
            QCOMPARE(first.markers().size(), 1);
            QCOMPARE(first.trackLength(), 3);
            QCOMPARE(first.item("customMapView")->property("zoomLevel").toInt(), zoom);
            QCOMPARE(first.centre(), centre);
            QVERIFY2(first.guard->clean(), first.guard->report());
        }

        MapWindow second;
        QVERIFY(second.start(store));
        QTRY_COMPARE(second.markers().size(), 1);
        QVERIFY(second.markers().first()->property("label").toString().startsWith("NOFU "));
        // The day's stored positions: three track points and the sighting.
        QTRY_COMPARE(second.trackLength(), 4);
        MapHandler::instance()->recenter();
        QQuickItem* map = second.item("customMapView");
        map->setProperty("zoomLevel", 12);
        QTest::qWait(300); // the tiles are read off the GUI thread
        second.window->grabWindow().save(
            QStringLiteral(PELAGRIN_BINARY_DIR "/map-after-restart.png"));
        QVERIFY2(second.guard->clean(), second.guard->report());
    }

    void anotherBasemapShowsTheSameDay()
    {
        QTemporaryDir store;
        MapWindow w;
        QVERIFY(w.start(store));
        MapHandler::instance()->recenter();
        w.logTrack(2, 40.0);
        w.keyFulmar();
        QTRY_COMPARE(w.markers().size(), 1);

        // The file picker's own view is not driven: the path it gives is handed on as it does.
        w.settingsOk([&w] {
            w.core().settingsEditor().pick("TilePackageFile",
                                           QUrl::fromLocalFile(usaPackage).toString());
            w.click(w.item("tilePackageChoice"));
        });
        QTRY_VERIFY(w.item("tilePackageMap"));
        auto* offlineMap = w.item("tilePackageMap")->property("myTPKmap").value<TilePackageMap*>();
        QVERIFY(offlineMap);
        QTRY_COMPARE(offlineMap->observationOverlay()->count(), 2); // marker and label
        QCOMPARE(offlineMap->observationOverlay()->at(1).symbol.text, QString("NOFU"));
        QTRY_COMPARE(offlineMap->trackOverlay()->count(), 1);
        QCOMPARE(offlineMap->trackOverlay()->at(0).geometry.parts.first().size(), 3);

        w.settingsOk([&w] { w.click(w.item("tilesChoice")); });
        QTRY_VERIFY(w.item("customMapView"));
        QTRY_COMPARE(w.markers().size(), 1);
        QTRY_COMPARE(w.trackLength(), 3);
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    void aDragHoldsUntilRecenter()
    {
        QTemporaryDir store;
        MapWindow w;
        QVERIFY(w.start(store));
        MapHandler::instance()->recenter();
        fixAt(57.5, -170.25);
        QVERIFY(qAbs(w.centre().longitude() + 170.25) < 1e-6);

        w.dragMap(QPoint(150, 80));
        QVERIFY(!MapHandler::instance()->autopan());
        const QGeoCoordinate dragged = w.centre();
        QVERIFY(qAbs(dragged.longitude() + 170.25) > 1e-3);
        for (int second = 1; second <= 3; ++second) {
            fixAt(57.5 + 0.001 * second, -170.25);
            QCoreApplication::processEvents();
            QCOMPARE(w.centre(), dragged);
        }

        // Map, Recenter: the map follows the ship again.
        QQuickItem* mapButton = w.visibleWithText("Map");
        QVERIFY(mapButton);
        QObject* menu = mapButton->property("menu").value<QObject*>();
        QVERIFY(menu);
        for (int attempt = 0; attempt < 3 && !MapHandler::instance()->autopan(); ++attempt) {
            if (!menu->property("opened").toBool()) {
                w.click(mapButton);
            }
            QTRY_VERIFY(menu->property("opened").toBool());
            w.click(w.visibleWithText("Recenter"));
            QTest::qWaitFor([] { return MapHandler::instance()->autopan(); }, 3000);
        }
        QVERIFY(MapHandler::instance()->autopan());
        QVERIFY(qAbs(w.centre().latitude() - 57.503) < 1e-6);
        fixAt(57.6, -170.3);
        QVERIFY(qAbs(w.centre().latitude() - 57.6) < 1e-6);
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    // MBTiles chosen in the settings: the GDAL-written file is drawn under today's sightings
    // and track, and again after a restart.
    void anMbtilesBasemapIsDrawnAndKeptAcrossARestart()
    {
        if (!GdalBasemap::available()) {
            QSKIP("GDAL's gdal_translate and gdaladdo write the basemap");
        }
        QTemporaryDir store;
        const QString basemap = store.filePath("pribilofs.mbtiles");
        QVERIFY(GdalBasemap::write(basemap));
        {
            MapWindow first;
            QVERIFY(first.start(store));
            first.logTrack(20, 56.8);
            first.keyFulmar();
            QTRY_COMPARE(first.markers().size(), 1);

            first.settingsOk([&first, &basemap] {
                first.core().settingsEditor().pick("MbtilesFile",
                                                   QUrl::fromLocalFile(basemap).toString());
                first.click(first.item("mbtilesChoice"));
            });
            QTRY_VERIFY(first.item("mbtilesMap"));
            QVERIFY(!first.item("customMapView"));
            auto* offlineMap =
                first.item("mbtilesMap")->property("myTPKmap").value<TilePackageMap*>();
            QVERIFY(offlineMap);
            QTRY_VERIFY(offlineMap->isLoaded());
            QCOMPARE(offlineMap->mbtilesPath(), basemap);
            QTRY_VERIFY(first.showsTheGdalBasemap("tilePackageMapView"));
            QTRY_COMPARE(offlineMap->observationOverlay()->count(), 2); // marker and label
            QCOMPARE(offlineMap->observationOverlay()->at(1).symbol.text, QString("NOFU"));
            QTRY_COMPARE(offlineMap->trackOverlay()->count(), 1);
            QCOMPARE(offlineMap->trackOverlay()->at(0).geometry.parts.first().size(), 21);
            first.window->grabWindow().save(
                QStringLiteral(PELAGRIN_BINARY_DIR "/mbtiles-basemap.png"));
            QVERIFY2(first.guard->clean(), first.guard->report());
        }

        MapWindow second;
        QVERIFY(second.start(store));
        QTRY_VERIFY(second.item("mbtilesMap"));
        QTRY_VERIFY(second.showsTheGdalBasemap("tilePackageMapView"));
        QCOMPARE(second.core().settingsEditor().basemapName(), QString("MBTiles"));
        QVERIFY2(second.guard->clean(), second.guard->report());
    }

    void anMbtilesFileThatCannotBeReadWarnsAndShowsTheWorldMap_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("why");
        QTest::newRow("not SQLite") << QByteArray("survey notes, not a basemap")
                                    << "not an MBTiles file: not an SQLite database";
        QTest::newRow("missing") << QByteArray() << "no such file";
    }

    void anMbtilesFileThatCannotBeReadWarnsAndShowsTheWorldMap()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        QTemporaryDir store;
        const QString broken = store.filePath("area.mbtiles");
        if (!content.isEmpty()) {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content.repeated(100));
        }
        MapWindow w;
        QVERIFY(w.start(store));

        w.settingsOk([&] {
            w.core().settingsEditor().pick("MbtilesFile", QUrl::fromLocalFile(broken).toString());
            w.click(w.item("mbtilesChoice"));
        });
        QQuickItem* status = w.item("statusCell");
        QTRY_VERIFY2(status->property("text").toString().startsWith("Failed to load MBTiles file " +
                                                                    broken + ": " + why),
                     qPrintable(status->property("text").toString()));
        QCOMPARE(w.core().log().messageLevel(), QString("WARNING"));
        QCOMPARE(status->property("color").value<QColor>(), QColor("orange"));
        QTRY_VERIFY(w.item("mbtilesMap"));
        QTRY_COMPARE(w.item("tilePackageMapView")->property("tileCount").toLongLong(),
                     FolderTileSource(MapHandler::builtInTileFolder()).tileCount());
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    void aTilePackageThatCannotBeReadWarnsAndShowsTheWorldMap()
    {
        QTemporaryDir store;
        const QString broken = store.filePath("area.tpkx");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("survey notes, not a package");
        file.close();
        MapWindow w;
        QVERIFY(w.start(store));

        w.settingsOk([&] {
            w.core().settingsEditor().pick("TilePackageFile",
                                           QUrl::fromLocalFile(broken).toString());
            w.click(w.item("tilePackageChoice"));
        });
        QQuickItem* status = w.item("statusCell");
        QTRY_VERIFY2(status->property("text").toString().startsWith("Failed to load tile package " +
                                                                    broken + ": not a zip archive"),
                     qPrintable(status->property("text").toString()));
        QCOMPARE(w.core().log().messageLevel(), QString("WARNING"));
        QCOMPARE(status->property("color").value<QColor>(), QColor("orange"));
        QTRY_VERIFY(w.item("tilePackageMapView"));
        QTRY_COMPARE(w.item("tilePackageMapView")->property("tileCount").toLongLong(),
                     FolderTileSource(MapHandler::builtInTileFolder()).tileCount());

        w.settingsOk([&w] { w.click(w.item("tilesChoice")); });
        QTRY_VERIFY(w.item("customMapView"));
        QVERIFY2(w.guard->clean(), w.guard->report());
    }
};

QTEST_MAIN(TestMapWindow)
#include "tst_MapWindow.moc"
