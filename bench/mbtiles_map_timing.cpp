// Times the map view from choosing its basemap to the frame that shows all its tiles, with
// a 100,000-tile MBTiles file (written here: one small PNG stored at every place of zooms 0
// to 8 and at part of zoom 9) next to the built-in world map, both on the whole world in a
// 1000 x 700 view; five runs each in turn, medians and their ratio (goal 1.1).
#include "FolderTileSource.h"
#include "MapView.h"
#include "MbtilesFile.h"
#include "MbtilesTileSource.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

namespace {

constexpr int runs = 5;
constexpr int tileCount = 100000;
// The view is settled when neither a tile was read nor a frame drawn for this long.
constexpr qint64 settledAfterNs = 500'000'000;

QTextStream out(stdout);

QByteArray tilePng()
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(70, 130, 180));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return bytes;
}

bool execute(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Every tile of zooms 0 to 8 (87,381), then zoom 9 row by row up to 100,000 tiles.
QString writeMbtiles(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("bench.mbtiles");
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK ||
        !execute(db, "CREATE TABLE metadata (name TEXT, value TEXT);"
                     "INSERT INTO metadata VALUES ('name', 'bench'), ('format', 'png'),"
                     " ('minzoom', '0'), ('maxzoom', '9'),"
                     " ('bounds', '-180,-85.0511,180,85.0511');"
                     "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER,"
                     " tile_row INTEGER, tile_data BLOB);"
                     "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);"
                     "BEGIN;")) {
        qFatal("cannot write %s", qPrintable(path));
    }
    const QByteArray png = tilePng();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    int written = 0;
    for (int z = 0; z <= 9 && written < tileCount; ++z) {
        for (int row = 0; row < (1 << z) && written < tileCount; ++row) {
            for (int column = 0; column < (1 << z) && written < tileCount; ++column) {
                sqlite3_bind_int(insert, 1, z);
                sqlite3_bind_int(insert, 2, column);
                sqlite3_bind_int(insert, 3, row);
                sqlite3_bind_blob(insert, 4, png.constData(), int(png.size()), SQLITE_STATIC);
                sqlite3_step(insert);
                sqlite3_reset(insert);
                ++written;
            }
        }
    }
    sqlite3_finalize(insert);
    execute(db, "COMMIT;");
    sqlite3_close(db);
    return path;
}

// A tile source that tells when it last read a tile.
class WatchedSource : public TileSource
{
public:
    WatchedSource(std::shared_ptr<const TileSource> source, const QElapsedTimer& clock)
        : m_source(std::move(source)), m_clock(clock)
    {
    }
    qsizetype tileCount() const override { return m_source->tileCount(); }
    std::optional<Sourcing> sourceFor(const TileKey& wanted) const override
    {
        return m_source->sourceFor(wanted);
    }
    QImage read(const TileKey& key) const override
    {
        QImage image = m_source->read(key);
        m_lastReadNs = m_clock.nsecsElapsed();
        return image;
    }
    QString describe(const TileKey& key) const override { return m_source->describe(key); }
    qint64 lastReadNs() const { return m_lastReadNs; }

private:
    std::shared_ptr<const TileSource> m_source;
    const QElapsedTimer& m_clock;
    mutable std::atomic<qint64> m_lastReadNs{0};
};

using OpenSource = std::function<std::shared_ptr<const TileSource>()>;

// Milliseconds from choosing the basemap to the last frame drawn before the view settles,
// the one that shows all its tiles.
double timeToCompleteFrame(const OpenSource& open)
{
    QQuickWindow window;
    window.resize(1000, 700);
    auto* map = new MapView(window.contentItem());
    map->setSize(QSizeF(1000, 700));
    window.show();
    while (!window.isExposed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    std::mutex lock;
    qint64 lastFrameNs = 0;
    QElapsedTimer clock;
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            const std::lock_guard<std::mutex> held(lock);
            lastFrameNs = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    clock.start();
    auto source = std::make_shared<WatchedSource>(open(), clock);
    map->setTileSource(source);
    map->setViewpointExtent(QRectF(QPointF(-180, -85), QPointF(180, 85)));
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const std::lock_guard<std::mutex> held(lock);
        const qint64 lastEvent = std::max(lastFrameNs, source->lastReadNs());
        if (lastFrameNs > 0 && clock.nsecsElapsed() - lastEvent > settledAfterNs) {
            break;
        }
    }
    return lastFrameNs / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString mbtiles = writeMbtiles(dir);
    const OpenSource openMbtiles = [&mbtiles]() -> std::shared_ptr<const TileSource> {
        QString error;
        std::shared_ptr<const MbtilesFile> file = MbtilesFile::open(mbtiles, &error);
        if (!file) {
            qFatal("%s", qPrintable(error));
        }
        return std::make_shared<MbtilesTileSource>(file);
    };
    const OpenSource openWorldMap = []() -> std::shared_ptr<const TileSource> {
        return std::make_shared<FolderTileSource>(
            QStringLiteral(PELAGRIN_SOURCE_DIR "/survey-logger/gui/offline_tiles/"));
    };
    timeToCompleteFrame(openMbtiles); // warm up: the scene graph and the file's pages
    timeToCompleteFrame(openWorldMap);
    QList<double> withMbtiles;
    QList<double> withWorldMap;
    for (int run = 0; run < runs; ++run) {
        withMbtiles << timeToCompleteFrame(openMbtiles);
        withWorldMap << timeToCompleteFrame(openWorldMap);
    }
    QList<double> opening;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        openMbtiles();
        opening << clock.nsecsElapsed() / 1e6;
    }
    const double ours = median(withMbtiles);
    const double baseline = median(withWorldMap);
    out << "map view to its complete first frame: " << tileCount << "-tile MBTiles basemap "
        << QString::number(ours, 'f', 1) << " ms, built-in world map "
        << QString::number(baseline, 'f', 1) << " ms, ratio "
        << QString::number(ours / baseline, 'f', 2) << " (goal 1.1); opening the file alone "
        << QString::number(median(opening), 'f', 1) << " ms" << Qt::endl;
    return 0;
}
