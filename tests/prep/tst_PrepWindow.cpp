#include "LandPolygons.h"
#include "PrepStartup.h"
#include "TileHttpServer.h"
#include "UsgsTileProvider.h"
#include "WorldTileRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQuickImageResponse>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The tool's real window on the offscreen platform, browsing and downloading from a
// tile server on loopback that draws the world's land.
class TestPrepWindow : public QObject
{
    Q_OBJECT

    TileHttpServer server;
    std::unique_ptr<WorldTileRenderer> renderer;

    QByteArray worldTile(int zoom, int column, int row) const
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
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
        server.setBody([this](int z, int x, int y) { return worldTile(z, x, y); });
        QVERIFY(server.listen());
    }

    // A tile the service cannot give shows as a transparent square; others as sent.
    void tilesForBrowsing()
    {
        UsgsTileProvider provider{TileService(server.urlTemplate())};
        server.fail("/tile/3/2/1", TileHttpServer::Failure::NotFound);
        for (const QString id : {"3/2/1", "3/2/2"}) {
            std::unique_ptr<QQuickImageResponse> response(
                provider.requestImageResponse(id, QSize()));
            QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
            QVERIFY(finished.wait(10000));
            std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
            const QImage image = factory->image();
            QCOMPARE(image.size(), QSize(256, 256));
            if (id == "3/2/1") {
                QCOMPARE(image.pixelColor(128, 128).alpha(), 0);
            } else {
                QCOMPARE(image.pixelColor(128, 128),
                         renderer->render(3, 2, 2).pixelColor(128, 128));
            }
        }
        server.fail("/tile/3/2/1", TileHttpServer::Failure::None);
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

        // The start window's button opens the browser, over Fairbanks at zoom 10.
        QWindow* start = nullptr;
        QTRY_VERIFY((start = window->findChild<QWindow*>("startWindow")) && start->isVisible());
        QQuickItem* startButton = start->findChild<QQuickItem*>("startButton");
        QMetaObject::invokeMethod(startButton, "clicked");
        QTRY_VERIFY(window->findChild<QQuickItem*>("mapBrowser"));
        QVERIFY(!start->isVisible());
        QQuickItem* browser = window->findChild<QQuickItem*>("mapBrowser");
        QTRY_COMPARE(zoomLabel->property("text").toString(), QString("Zoom: 10"));
        QTRY_VERIFY(server.requestedPaths().contains("/tile/10/267/91"));
        const QStringList asked = server.requestedPaths();
        QVERIFY(std::none_of(asked.begin(), asked.end(),
                             [](const QString& path) { return path.contains('-'); }));

        // Zoom out to see the Bering Sea and the coast of Alaska.
        QMetaObject::invokeMethod(browser, "zoomBy", Q_ARG(QVariant, -5),
                                  Q_ARG(QVariant, QPointF(window->width() / 2.0, 200)));
        QMetaObject::invokeMethod(browser, "centreOn", Q_ARG(QVariant, 60.0),
                                  Q_ARG(QVariant, -165.0));
        QTRY_COMPARE(zoomLabel->property("text").toString(), QString("Zoom: 5"));
        QTest::qWait(500); // the tiles fade in
        window->grabWindow().save(PELAGRIN_BINARY_DIR "/prep-tile-browser.png");

        // Download the view at 5 and one level more; the progress dialog shows meanwhile.
        QTemporaryDir dir;
        window->setProperty("levels", 1);
        QQuickItem* progressLabel = window->findChild<QQuickItem*>("progressLabel");
        QStringList progressTexts;
        bool grabbed = false;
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
        const int total = startup.tileManager().fetched();
        QVERIFY(total > 4);
        QCOMPARE(startup.tileManager().failed(), 0);
        QCOMPARE(progressTexts.last(), QString("Downloading tile %1 of %1").arg(total));
        QVERIFY(grabbed);
        QObject* completion = window->findChild<QObject*>("completionDialog");
        QTRY_VERIFY(completion->property("opened").toBool());
        QCOMPARE(window->findChild<QQuickItem*>("completionText")->property("text").toString(),
                 QString("Tiles have been successfully downloaded for Pelagrin."));
        QVERIFY(!window->findChild<QObject*>("progressDialog")->property("visible").toBool());
        QVERIFY(QFile::exists(dir.filePath("osm_100-l-3-5-1-9.png")));
        QVERIFY(QFile::exists(dir.filePath("osm_100-l-3-6-2-18.png")));
        window->grabWindow().save(PELAGRIN_BINARY_DIR "/prep-complete.png");
    }
};

QTEST_MAIN(TestPrepWindow)
#include "tst_PrepWindow.moc"
