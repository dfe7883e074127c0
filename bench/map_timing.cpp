// Times the map while it pans: 1,000 observation markers, a 10,000-vertex track and
// survey-area GeoJSON over tiles at zoom 12, median frame time (the renderer in use is
// printed; bench/run.sh runs it on the software and on the default renderer). Then
// pans across 5,000 tiles of zoom 6 and prints the memory the tile cache holds.
#include "LandPolygons.h"
#include "MapView.h"
#include "WorldTileRenderer.h"

#include <algorithm>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTextStream>

// main calls this before the scene is compiled, so that the scene's import Pelagrin.MapView finds
// the module's registered types.
void qml_register_types_Pelagrin_MapView();

namespace {

QTextStream out(stdout);

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    // Where /proc is absent, both readings in main are 0 and the printed growth in resident memory
    // is 0.
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // The second field of statm is the resident page count, taken here as 4,096-byte pages: 25,600
    // pages give 25,600 × 4096 / 1,048,576 = 100 MB. A missing field reads as 0.
    return statm.readAll().split(' ').value(1).toDouble() * 4096 / (1024 * 1024);
}

// Renders one frame after the change and returns how long it took, in milliseconds.
double frameAfter(QQuickView& view, const std::function<void()>& change)
{
    bool swapped = false;
    // Connected before the change runs, so that no swap can be missed between the change and the
    // wait.
    const auto connection =
        QObject::connect(&view, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    QElapsedTimer clock;
    clock.start();
    change();
    // Gives up after 2,000 ms. The elapsed time is returned either way, so a frame that never came
    // is recorded as about 2,000 ms.
    while (!swapped && clock.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    // The lambda holds a reference to the local swapped. It must be disconnected before returning,
    // or a later frame would write through a reference to a variable that no longer exists.
    QObject::disconnect(connection);
    return clock.nsecsElapsed() / 1e6;
}

void writeTiles(const QString& folder, int maxZoom)
{
    QFile land(QStringLiteral(PELAGRIN_SOURCE_DIR "/tools/world-tiles/land-110m.geojson"));
    land.open(QIODevice::ReadOnly);
    QString error;
    const WorldTileRenderer renderer(LandPolygons::read(land.readAll(), &error));
    // Renders the whole pyramid from zoom 0 to maxZoom: for 6 that is 1 + 4 + 16 + ... + 4,096 =
    // 5,461 PNGs, each named by zoom, column and row.
    for (int z = 0; z <= maxZoom; ++z) {
        for (int x = 0; x < (1 << z); ++x) {
            for (int y = 0; y < (1 << z); ++y) {
                renderer.render(z, x, y).save(QDir(folder).filePath(
                    QStringLiteral("osm_100-l-3-%1-%2-%3.png").arg(z).arg(x).arg(y)));
            }
        }
    }
}

QString sceneQml(const QString& folder)
{
    // %1 becomes the tile folder. The markers form a grid of 40 latitudes (57.05 to 57.245) by 25
    // longitudes (-170.45 to -170.066). The track climbs from 57.0 to about 57.3 while swinging
    // 0.1 degrees either side of -170.4, and the whole track is assigned as one list.
    return QStringLiteral(R"(import QtQuick
        import QtPositioning
        import Pelagrin.MapView
        MapView {
            id: map
            width: 1000; height: 700; zoomLevel: 12; tileFolder: "%1"
            center: QtPositioning.coordinate(57.15, -170.25)
            MapPolyline { id: track; color: "red"; lineWidth: 3 }
            MapPolygon { color: "#46a2da"; opacity: 0.6; borderWidth: 2
                path: [QtPositioning.coordinate(57.3, -170.5), QtPositioning.coordinate(57.3, -170.0),
                       QtPositioning.coordinate(57.0, -170.0), QtPositioning.coordinate(57.0, -170.5)] }
            MapItemView {
                map: map
                model: 1000
                delegate: MapQuickItem {
                    required property int index
                    coordinate: QtPositioning.coordinate(57.05 + (index % 40) * 0.005,
                                                         -170.45 + Math.floor(index / 40) * 0.016)
                    anchorPoint: Qt.point(5, 5)
                    sourceItem: Row {
                        spacing: 4
                        Rectangle { width: 10; height: 10; radius: 5; color: "#44FF0000"
                                    border.color: "red"; border.width: 2 }
                        Rectangle { width: label.implicitWidth + 6; height: label.implicitHeight + 2
                                    color: "#CCFFFFFF"; border.color: "black"; radius: 2
                                    Text { id: label; anchors.centerIn: parent; text: "NOFU 10:" + index
                                           font.pixelSize: 11; font.bold: true } }
                    }
                }
            }
            Component.onCompleted: {
                const points = []
                for (let i = 0; i < 10000; ++i)
                    points.push(QtPositioning.coordinate(57.0 + i * 0.00003, -170.4 + Math.sin(i / 300) * 0.1))
                track.path = points
            }
        })")
        .arg(folder);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Runs without a display unless the caller has already set a platform, which is then kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    qml_register_types_Pelagrin_MapView();
    QTemporaryDir dir;
    // The tiles must exist before the scene is created, because the scene names their folder.
    writeTiles(dir.path(), 6);

    QQuickView view;
    QQmlComponent component(view.engine());
    component.setData(sceneQml(dir.path()).toUtf8(), QUrl());
    // The created object becomes the view's root. On a QML error, create() gives null and the cast
    // below fails.
    view.setContent(QUrl(), &component, component.create());
    view.resize(1000, 700);
    view.show();
    auto* map = qobject_cast<MapView*>(view.rootObject());
    if (!map) {
        QTextStream(stderr) << "map_timing: the scene did not load: " << component.errorString()
                            << Qt::endl;
        return 1;
    }
    for (int i = 0; i < 30; ++i) { // warm up: tiles read, items painted
        frameAfter(view, [map] { map->pan(1, 0); });
    }
    QList<double> frames;
    for (int i = 0; i < 300; ++i) {
        // For i from 0 to 49 of each hundred the first argument is +6, and for 50 to 99 it is -6,
        // so it cancels every 100 frames. The second argument adds 2 per frame, 600 over the run.
        frames << frameAfter(view, [map, i] { map->pan(i % 100 < 50 ? 6 : -6, 2); });
    }
    // Sorted so that entry 150 of 300 is the median, the upper of the two middle values; 8.0 ms
    // would print a ratio of 0.50 against the 16 ms goal.
    std::sort(frames.begin(), frames.end());
    const QString api = view.rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                            ? QStringLiteral("software")
                            : QStringLiteral("default (RHI)");
    out << "map pan with 1000 markers, 10000-vertex track, survey area, zoom 12, " << api
        << " renderer: median frame " << QString::number(frames.at(frames.size() / 2), 'f', 1)
        << " ms (goal 16 ms, ratio " << QString::number(frames.at(frames.size() / 2) / 16, 'f', 2)
        << ")" << Qt::endl;

    // Across the world at zoom 6: every one of its 4096 tiles passes through the view.
    const double before = residentMegabytes();
    map->setZoomLevel(6);
    int peakKilobytes = 0;
    for (int row = 0; row < 16; ++row) {
        // Row centres step from latitude 80 down to 80 - 15 × 10.5 = -77.5, and each row starts at
        // longitude -180.
        map->setCenter(QGeoCoordinate(80 - row * 10.5, -180));
        // The cache size is sampled after every frame, so the peak is the largest size the cache
        // held at any point, not its size at the end.
        for (int step = 0; step < 64; ++step) {
            frameAfter(view, [map] { map->pan(-256, 0); });
            peakKilobytes = std::max(peakKilobytes, map->tileCacheKilobytes());
        }
    }
    // peakKilobytes / 1024 truncates (150,000 kB prints as 146 MB), while the ratio divides as
    // doubles.
    out << "tile cache across the zoom-6 world: at most " << peakKilobytes / 1024
        << " MB of decoded tiles (bound " << TileImageLoader::defaultCacheKilobytes / 1024
        << " MB, ratio "
        << QString::number(double(peakKilobytes) / TileImageLoader::defaultCacheKilobytes, 'f', 2)
        << "), resident memory " << QString::number(residentMegabytes() - before, 'f', 0)
        << " MB more" << Qt::endl;
    return 0;
}
