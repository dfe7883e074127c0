// Times the scan of a tile-cache folder of 100,000 tiles (zoom bounds and extent from
// the names) next to `find` listing the same folder, and prints the ratio.
#include "map/MapConfiguration.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    int written = 0;
    for (int z = 8; z <= 16 && written < 100000; ++z) {
        for (int x = 0; x < (1 << z) && written < 100000; ++x) {
            for (int y = 0; y < 64 && written < 100000; ++y, ++written) {
                QFile(folder.filePath(
                          QStringLiteral("osm_100-l-3-%1-%2-%3.png").arg(z).arg(x).arg(y)))
                    .open(QIODevice::WriteOnly);
            }
        }
    }
    // Both read the folder once before timing, so that neither pays for a cold cache.
    const auto runFind = [&dir] {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {dir.path()});
        find.waitForFinished(-1);
    };
    runFind();
    MapConfiguration map;
    map.setTilePath(dir.path());

    QElapsedTimer clock;
    clock.start();
    map.setTilePath(dir.path());
    const double scanMs = clock.nsecsElapsed() / 1e6;
    clock.restart();
    runFind();
    const double findMs = clock.nsecsElapsed() / 1e6;
    out << "tile folder scan (" << written << " tiles, zoom " << map.minZoom() << "-"
        << map.maxZoom() << "): " << QString::number(scanMs, 'f', 0) << " ms, find "
        << QString::number(findMs, 'f', 0) << " ms, ratio "
        << QString::number(scanMs / findMs, 'f', 2) << " (goal 2)" << Qt::endl;
    return 0;
}
