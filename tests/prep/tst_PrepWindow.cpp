/*
 * Drives the real PelagrinPrep window under QML, loaded through PrepStartup, against a loopback
 * TileHttpServer whose tiles a WorldTileRenderer draws from land polygons, so any tile the tool
 * stores can be compared byte for byte with worldTile(). The renderer and the server are set up
 * once in initTestCase and shared; slots that make the server fail a path reset that failure
 * afterwards. openBrowser() walks the start chooser into the map browser and returns null if any
 * step does not happen, so callers check its result. Objects are found by objectName and driven
 * through invokeMethod, properties and key clicks, and several slots save screenshots into the
 * build folder.
 */
#include "LandPolygons.h"
#include "MbtilesFile.h"
#include "PrepPaletteChoice.h"
#include "PrepStartup.h"
#include "TileHttpServer.h"
#include "TileServiceStatus.h"
#include "UsgsTileProvider.h"
#include "WorldTileRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickImageResponse>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// The tool's real window on the offscreen platform, browsing and downloading from a
// tile server on loopback that draws the world's land.
class TestPrepWindow : public QObject
{
    Q_OBJECT

    TileHttpServer server;
    // Built in initTestCase once the land polygons are read; the server's body calls it for every
    // tile.
    std::unique_ptr<WorldTileRenderer> renderer;

    QByteArray worldTile(int zoom, int column, int row) const
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Encoded as PNG, these are the same bytes the server sends for that tile, so stored tiles
        // can be compared with them.
        renderer->render(zoom, column, row).save(&buffer, "PNG");
        return bytes;
    }

private slots:
    void initTestCase()
    {
        QFile land(PELAGRIN_SOURCE_DIR "/tools/world-tiles/land-110m.geojson");
        QVERIFY(land.open(QIODevice::ReadOnly));
        QString error;
        renderer = std::make_unique<WorldTileRenderer>(LandPolygons::read(land.readAll(), &error));
        // The body takes zoom, column and row, and it is set before listening so that the first
        // request already gets drawn land.
        server.setBody([this](int z, int x, int y) { return worldTile(z, x, y); });
        QVERIFY(server.listen());
    }

    // The tool's window with the browser open (the start chooser's button pressed).
    QQuickWindow* openBrowser(PrepStartup& startup, QQmlApplicationEngine& engine)
    {
        // PrepStartup is given the executable's folder; a failed load, a window that is never
        // exposed or a step that never shows each end with null.
        if (!startup.load(engine, QFileInfo(PELAGRIN_PREP_EXECUTABLE).absolutePath())) {
            return nullptr;
        }
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!QTest::qWaitForWindowExposed(window)) {
            return nullptr;
        }
        QObject* start = window->findChild<QObject*>("startWindow");
        if (!QTest::qWaitFor([start] { return start->property("opened").toBool(); })) {
            return nullptr;
        }
        // Invoking the button's clicked signal stands for a press; the browser item exists only
        // after it.
        QMetaObject::invokeMethod(window->findChild<QQuickItem*>("startButton"), "clicked");
        const bool browsing =
            QTest::qWaitFor([window] { return window->findChild<QQuickItem*>("mapBrowser"); });
        return browsing ? window : nullptr;
    }

    static QString closedPortService()
    {
        // Listening picks a free local port; the server closes when the function returns, so that
        // port then refuses connections.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        return QString("http://127.0.0.1:%1/tile/{z}/{y}/{x}").arg(closed.serverPort());
    }

    static QList<QWindow*> visibleWindows()
    {
        QList<QWindow*> windows = QGuiApplication::topLevelWindows();
        // Hidden top-level windows are dropped so that only what the user sees is compared.
        windows.removeIf([](QWindow* window) { return !window->isVisible(); });
        return windows;
    }

    // A tile the service cannot give shows as a transparent square; others as sent.
    void tilesForBrowsing()
    {
        TileServiceStatus status;
        UsgsTileProvider provider{TileService(server.urlTemplate()), status};
        // The id "3/2/1" is the one whose request reaches this failing path, while "3/2/2" is
        // served as drawn.
        server.fail("/tile/3/2/1", TileHttpServer::Failure::NotFound);
        for (const QString id : {"3/2/1", "3/2/2"}) {
            std::unique_ptr<QQuickImageResponse> response(
                provider.requestImageResponse(id, QSize()));
            QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
            QVERIFY(finished.wait(10000));
            std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
            const QImage image = factory->image();
            // Either way the image is a full 256 by 256 tile, so a missing tile still fills its
            // square.
            QCOMPARE(image.size(), QSize(256, 256));
            if (id == "3/2/1") {
                QCOMPARE(image.pixelColor(128, 128).alpha(), 0);
            } else {
                QCOMPARE(image.pixelColor(128, 128),
                         renderer->render(3, 2, 2).pixelColor(128, 128));
            }
        }
        server.fail("/tile/3/2/1", TileHttpServer::Failure::None);
        QVERIFY(status.reachable()); // a 404 is an answer
    }

    // Whether the service answers follows the latest tile: refused, then answered again.
    void theServiceStatusFollowsTheAnswers()
    {
        TileServiceStatus status;
        QSignalSpy changes(&status, &TileServiceStatus::reachableChanged);
        // First a closed port, then the live server, with one status object shared by both
        // providers.
        for (const QString& service : {closedPortService(), server.urlTemplate()}) {
            UsgsTileProvider provider{TileService(service), status};
            std::unique_ptr<QQuickImageResponse> response(
                provider.requestImageResponse("3/2/2", QSize()));
            QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
            QVERIFY(finished.wait(10000));
            // The refused request gives the first change, to unreachable, and the served one the
            // second, back to reachable; QTRY_COMPARE runs the event loop until the count is met.
            QTRY_COMPARE(changes.count(), service == server.urlTemplate() ? 2 : 1);
            QCOMPARE(status.reachable(), service == server.urlTemplate());
        }
        // Once the service is reachable again, no message remains.
        QVERIFY(status.message().isEmpty());
    }

    // A service that cannot be reached: a message over the map says so and why.
    void anUnreachableServiceIsToldOverTheMap()
    {
        PrepStartup startup{TileService(closedPortService())};
        QQmlApplicationEngine engine;
        QQuickWindow* window = openBrowser(startup, engine);
        QVERIFY(window);
        QQuickItem* message = window->findChild<QQuickItem*>("serviceMessage");
        // Retried until the message shows; its text starts with the host and the socket's reason.
        QTRY_VERIFY(message->isVisible());
        const QString text = message->property("text").toString();
        QVERIFY2(
            text.startsWith("The tile service 127.0.0.1 cannot be reached: Connection refused"),
            qPrintable(text));
        // On the map, in front of it.
        QQuickItem* map = window->findChild<QQuickItem*>("browserView");
        // The message's rectangle, in map coordinates, must lie wholly within the map.
        const QRectF onMap = message->mapRectToItem(map, message->boundingRect());
        QVERIFY(QRectF(0, 0, map->width(), map->height()).contains(onMap));
        // Its parent's z being above the map's keeps the message drawn in front.
        QVERIFY(message->parentItem()->z() > map->z());
        window->grabWindow().save(PELAGRIN_BINARY_DIR "/prep-unreachable.png");
    }

    // Tiles that fail make the end say how many and why the first did; a box with NORTH
    // south of SOUTH is refused with its reason, and nothing is made.
    void aDownloadWithFailuresAndARefusedBox()
    {
        PrepStartup startup{TileService(server.urlTemplate())};
        QQmlApplicationEngine engine;
        QQuickWindow* window = openBrowser(startup, engine);
        QVERIFY(window);
        QQuickItem* browser = window->findChild<QQuickItem*>("mapBrowser");
        // No levels beyond the view's zoom are asked for; the world tile is among the tiles
        // fetched, and the server fails it.
        window->setProperty("levels", 0);
        QTemporaryDir dir;
        server.fail("/tile/0/0/0", TileHttpServer::Failure::ServerError);
        QMetaObject::invokeMethod(browser, "download",
                                  Q_ARG(QVariant, QUrl::fromLocalFile(dir.path()).toString()));
        server.fail("/tile/0/0/0", TileHttpServer::Failure::None);
        // The counts are read as soon as the call returns, so the download is finished by then;
        // the one failed tile is not in fetched, hence the + 1.
        const int total = startup.tileManager().fetched() + 1;
        QCOMPARE(startup.tileManager().failed(), 1);
        QObject* completion = window->findChild<QObject*>("completionDialog");
        QTRY_VERIFY(completion->property("opened").toBool());
        QCOMPARE(completion->property("title").toString(),
                 QString("Download finished with 1 of %1 tiles failed").arg(total));
        const QString text =
            window->findChild<QQuickItem*>("completionText")->property("text").toString();
        // The text names the failed tile's file and the server's reason.
        QVERIFY2(text.contains("osm_100-l-3-0-0-0.png") && text.contains("Internal Server Error"),
                 qPrintable(text));
        window->grabWindow().save(PELAGRIN_BINARY_DIR "/prep-failed-tiles.png");
        // Closed so the later check can show that the refusal opens no completion dialog.
        QMetaObject::invokeMethod(completion, "close");

        server.clearRequests();
        // NORTH 50 lies south of SOUTH 60, so the box is refused before any request is made or
        // folder created.
        startup.tileManager().downloadTiles(50, 60, -150, -160, 5, 6, dir.filePath("refused"));
        QObject* refusal = window->findChild<QObject*>("refusalDialog");
        QTRY_VERIFY(refusal->property("opened").toBool());
        QCOMPARE(window->findChild<QQuickItem*>("refusalText")->property("text").toString(),
                 QString("Nothing was downloaded: NORTH (50) lies south of SOUTH (60)."));
        QVERIFY(!completion->property("visible").toBool());
        QVERIFY(server.requestedPaths().isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath("refused")));
    }

    // The tool is one window: the start chooser and the help open inside it, and the help
    // holds no placeholder entry.
    void oneWindowWithItsHelp()
    {
        PrepStartup startup{TileService(server.urlTemplate())};
        QQmlApplicationEngine engine;
        QVERIFY(startup.load(engine, QFileInfo(PELAGRIN_PREP_EXECUTABLE).absolutePath()));
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject* start = window->findChild<QObject*>("startWindow");
        QTRY_VERIFY(start->property("opened").toBool());
        // The start chooser opens inside the tool's window, not as a window of its own.
        QCOMPARE(visibleWindows(), QList<QWindow*>{window});
        // The start chooser sits in the middle of the window.
        const auto* chooser = start->property("contentItem").value<QQuickItem*>();
        const QPointF middle =
            chooser->mapToScene(QPointF(chooser->width() / 2, chooser->height() / 2));
        // Within 2 pixels of the window's centre on both axes.
        QVERIFY2(qAbs(middle.x() - window->width() / 2.0) < 2 &&
                     qAbs(middle.y() - window->height() / 2.0) < 2,
                 qPrintable(QStringLiteral("%1,%2").arg(middle.x()).arg(middle.y())));

        QObject* help = window->findChild<QObject*>("helpDialog");
        QMetaObject::invokeMethod(help, "open");
        QTRY_VERIFY(help->property("opened").toBool());
        // The help also stays inside the one window.
        QCOMPARE(visibleWindows(), QList<QWindow*>{window});
        const QList<QQuickItem*> texts = help->findChildren<QQuickItem*>("helpText");
        QVERIFY(!texts.isEmpty());
        for (const QQuickItem* text : texts) {
            const QString shown = text->property("text").toString();
            // Placeholder words, matched without regard to case in every help text.
            for (const char* placeholder : {"Placeholder", "TODO", "Lorem", "Item"}) {
                QVERIFY2(!shown.contains(placeholder, Qt::CaseInsensitive), qPrintable(shown));
            }
        }
    }

    // F9 steps the tool's colour scheme as the logger's; the browser's tiles follow it.
    // At night nothing but dim red (no green or blue, red at most 0xd0); at dusk nothing
    // above mid-grey; the choice is kept for the next start.
    void darkSchemesOfTheBrowser()
    {
        // Removing the stored choice makes the tool start in Day; the key is removed again at the
        // end so later tests also start in Day.
        QSettings().remove(PrepPaletteChoice::settingsKey);
        PrepStartup startup{TileService(server.urlTemplate())};
        QQmlApplicationEngine engine;
        QQuickWindow* window = openBrowser(startup, engine);
        QVERIFY(window);
        window->requestActivate();
        // The window is made active so the F9 key clicks reach it.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QObject* palette = engine.rootContext()->contextProperty("appPalette").value<QObject*>();
        QVERIFY(palette);
        // Counts the pixels outside the limit: in red-only mode, any pixel with green or blue
        // above 8 or red above brightest; otherwise any pixel with a channel above brightest.
        const auto refusedPixels = [window](int brightest, bool redOnly) {
            const QImage frame = window->grabWindow().convertToFormat(QImage::Format_RGB32);
            int refused = 0;
            for (int y = 0; y < frame.height(); ++y) {
                for (int x = 0; x < frame.width(); ++x) {
                    const QRgb pixel = frame.pixel(x, y);
                    const bool dark =
                        redOnly
                            ? qGreen(pixel) <= 8 && qBlue(pixel) <= 8 && qRed(pixel) <= brightest
                            : std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) <= brightest;
                    refused += dark ? 0 : 1;
                }
            }
            return refused;
        };
        QVERIFY(refusedPixels(0x80, false) > 0); // Day is bright
        const struct
        {
            const char* scheme;
            int brightest;
            bool redOnly;
        } steps[] = {{"Dusk", 0x80, false}, {"Night", 0xd0, true}, {"Dusk", 0x80, false}};
        for (const auto& [scheme, brightest, redOnly] : steps) {
            QTest::keyClick(window, Qt::Key_F9);
            QCOMPARE(palette->property("scheme").toString(), QString::fromLatin1(scheme));
            // The tiles come again through the scheme's filter and fade in.
            QTRY_COMPARE(refusedPixels(brightest, redOnly), 0);
        }
        // After the third press the stored choice is Dusk.
        QCOMPARE(QSettings().value(PrepPaletteChoice::settingsKey).toString(),
                 QStringLiteral("Dusk"));
        QTest::keyClick(window, Qt::Key_F9);
        QCOMPARE(palette->property("scheme").toString(), QStringLiteral("Day"));
        QSettings().remove(PrepPaletteChoice::settingsKey);
    }

    void browseThenDownloadTheView()
    {
        PrepStartup startup{TileService(server.urlTemplate())};
        QQmlApplicationEngine engine;
        QVERIFY(startup.load(engine, QFileInfo(PELAGRIN_PREP_EXECUTABLE).absolutePath()));
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem* zoomLabel = window->findChild<QQuickItem*>("zoomLabel");
        QCOMPARE(zoomLabel->property("text").toString(), QString("Zoom: N/A"));

        // The start chooser's button opens the browser, over Fairbanks at zoom 10.
        QObject* start = window->findChild<QObject*>("startWindow");
        QTRY_VERIFY(start->property("opened").toBool());
        QMetaObject::invokeMethod(window->findChild<QQuickItem*>("startButton"), "clicked");
        QTRY_VERIFY(window->findChild<QQuickItem*>("mapBrowser"));
        QTRY_VERIFY(!start->property("visible").toBool());
        QQuickItem* browser = window->findChild<QQuickItem*>("mapBrowser");
        QTRY_COMPARE(zoomLabel->property("text").toString(), QString("Zoom: 10"));
        // Once the browser opens, it asks the server for tiles of zoom 10.
        QTRY_VERIFY(server.requestedPaths().contains("/tile/10/267/91"));
        const QStringList asked = server.requestedPaths();
        // No requested path holds a minus sign, so no negative column or row reaches the server.
        QVERIFY(std::none_of(asked.begin(), asked.end(),
                             [](const QString& path) { return path.contains('-'); }));

        // Zoom out to see the Bering Sea and the coast of Alaska.
        QMetaObject::invokeMethod(browser, "zoomBy", Q_ARG(QVariant, -5),
                                  Q_ARG(QVariant, QPointF(window->width() / 2.0, 200)));
        // The zoom goes from 10 to 10 − 5 = 5 about a point, then the view is centred on 60 N, 165
        // W.
        QMetaObject::invokeMethod(browser, "centreOn", Q_ARG(QVariant, 60.0),
                                  Q_ARG(QVariant, -165.0));
        QTRY_COMPARE(zoomLabel->property("text").toString(), QString("Zoom: 5"));
        QTest::qWait(500); // the tiles fade in
        window->grabWindow().save(PELAGRIN_BINARY_DIR "/prep-tile-browser.png");

        // Download the view at 5 and one level more; the progress dialog shows meanwhile.
        QTemporaryDir dir;
        // One level beyond the view, so zooms 5 and 6.
        window->setProperty("levels", 1);
        QQuickItem* progressLabel = window->findChild<QQuickItem*>("progressLabel");
        QStringList progressTexts;
        bool grabbed = false;
        // Each progress signal records the label's text at that moment, and the window is grabbed
        // once, past half the total.
        connect(&startup.tileManager(), &TileManager::downloadProgress, this,
                [&](int current, int total) {
                    progressTexts << progressLabel->property("text").toString();
                    if (!grabbed && current > total / 2) {
                        grabbed =
                            window->grabWindow().save(PELAGRIN_BINARY_DIR "/prep-progress.png");
                    }
                });
        QMetaObject::invokeMethod(browser, "download",
                                  Q_ARG(QVariant, QUrl::fromLocalFile(dir.path()).toString()));
        // Read when the call returns; since every tile was fetched, fetched equals the total.
        const int total = startup.tileManager().fetched();
        QVERIFY(total > 4);
        QCOMPARE(startup.tileManager().failed(), 0);
        // The last label shows the total twice, for example "Downloading tile 12 of 12" for 12
        // tiles.
        QCOMPARE(progressTexts.last(), QString("Downloading tile %1 of %1").arg(total));
        // No service message shows while a download succeeds.
        QVERIFY(!window->findChild<QQuickItem*>("serviceMessage")->isVisible());
        QVERIFY(grabbed);
        QObject* completion = window->findChild<QObject*>("completionDialog");
        QTRY_VERIFY(completion->property("opened").toBool());
        QCOMPARE(completion->property("title").toString(), QString("Download Complete"));
        QCOMPARE(window->findChild<QQuickItem*>("completionText")->property("text").toString(),
                 QString("Tiles have been successfully downloaded for Pelagrin."));
        // The progress dialog has closed by the time the completion dialog shows.
        QVERIFY(!window->findChild<QObject*>("progressDialog")->property("visible").toBool());
        // Files are named zoom, column, row: zoom 6, column 2, row 18 lies under zoom 5, column 1,
        // row 9, as 1 × 2 = 2 and 9 × 2 = 18.
        QVERIFY(QFile::exists(dir.filePath("osm_100-l-3-5-1-9.png")));
        QVERIFY(QFile::exists(dir.filePath("osm_100-l-3-6-2-18.png")));
        window->grabWindow().save(PELAGRIN_BINARY_DIR "/prep-complete.png");
    }

    // Download, then "MBTiles File..." and a name typed without its suffix: the view's
    // tiles go into one MBTiles file, each where the map's reader looks for it.
    void downloadTheViewIntoAnMbtilesFile()
    {
        PrepStartup startup{TileService(server.urlTemplate())};
        QQmlApplicationEngine engine;
        QQuickWindow* window = openBrowser(startup, engine);
        QVERIFY(window);
        QQuickItem* browser = window->findChild<QQuickItem*>("mapBrowser");
        QMetaObject::invokeMethod(browser, "centreOn", Q_ARG(QVariant, 57.1),
                                  Q_ARG(QVariant, -170.2));
        window->setProperty("levels", 1);

        QMetaObject::invokeMethod(window->findChild<QQuickItem*>("downloadButton"), "clicked");
        QObject* target = window->findChild<QObject*>("targetDialog");
        QTRY_VERIFY(target->property("opened").toBool());
        window->grabWindow().save(PELAGRIN_BINARY_DIR "/prep-download-target.png");
        // The target dialog opens first, and its MBTiles button leads to a file dialog.
        QMetaObject::invokeMethod(window->findChild<QQuickItem*>("mbtilesTargetButton"), "clicked");
        QObject* fileDialog = window->findChild<QObject*>("mbtilesDialog");
        QTRY_VERIFY(fileDialog->property("visible").toBool());
        QTemporaryDir dir;
        fileDialog->setProperty("currentFolder", QUrl::fromLocalFile(dir.path()));
        auto* fileName = window->findChild<QQuickItem*>("fileNameTextField");
        QVERIFY(fileName);
        fileName->forceActiveFocus();
        // Typed letter by letter into the file name field without a suffix; the .mbtiles name
        // opened below is the one the tool makes.
        for (const char letter : QByteArray("pribilofs")) {
            QTest::keyClick(window, letter);
        }
        QTest::keyClick(window, Qt::Key_Return);
        QMetaObject::invokeMethod(fileDialog, "accept");

        QObject* completion = window->findChild<QObject*>("completionDialog");
        QTRY_VERIFY(completion->property("opened").toBool());
        QCOMPARE(completion->property("title").toString(), QString("Download Complete"));
        QString error;
        const auto file = MbtilesFile::open(dir.filePath("pribilofs.mbtiles"), &error);
        QVERIFY2(file, qPrintable(error));
        // One stored tile for each tile fetched.
        QCOMPARE(file->tileCount(), startup.tileManager().fetched());
        QVERIFY(file->tileCount() > 4);
        // The browser opened at zoom 10 and one level more was asked for, so 10 + 1 = 11.
        QCOMPARE(file->maxZoom(), 11);
        QList<TileKey> stored;
        file->forEachTile([&stored](const MbtilesFile::StoredTile& tile) { stored << tile.key; });
        for (const TileKey& key : stored) {
            // Each key's bytes must be what the server drew for the same zoom, column and row, so
            // keys are stored the way MbtilesFile reads them.
            QCOMPARE(file->tile(key), std::optional(worldTile(key.z, key.x, key.y)));
        }
        window->grabWindow().save(PELAGRIN_BINARY_DIR "/prep-mbtiles-complete.png");
    }
};

// A GUI application object, which the QML windows need.
QTEST_MAIN(TestPrepWindow)
#include "tst_PrepWindow.moc"
