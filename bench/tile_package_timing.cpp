// Times opening a generated 20,480-tile tile package (compact cache V2) and reading
// every tile from it, next to `unzip -p` writing out the same bundles, and prints the
// ratio; opening alone is timed too (it reads no tile).
#include "TilePackage.h"
#include "TilePackageBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int runs = 3;

// Levels 6 and 7 whole: 4,096 + 16,384 tiles of 2 to 14 kB, as map tiles are.
QString writePackage(const QTemporaryDir& dir, int* tileCount, qint64* bytes)
{
    // The tiles are added at level 0 and 1 while their side is taken from 6 + level, so 64 × 64 +
    // 128 × 128 gives the 20,480 tiles.
    TilePackageBuilder builder(TilePackageBuilder::Layout::Tpkx);
    builder.setLevels(6, 2);
    // A fixed seed makes every run write the same sizes and the same bytes.
    QRandomGenerator random(7);
    // Every tile is a prefix of this one pool; the largest size drawn, 2048 + 12287 = 14,335, fits
    // inside its 16,384 bytes, so left() always returns the full size asked for.
    QByteArray pool(16384, Qt::Uninitialized);
    for (char& c : pool) {
        c = char(random.generate());
    }
    *tileCount = 0;
    *bytes = 0;
    for (int level = 0; level < 2; ++level) {
        const int side = 1 << (6 + level);
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column) {
                const int size = 2048 + int(random.bounded(12288));
                builder.addTile({level, row, column, pool.left(size)});
                ++*tileCount;
                *bytes += size;
            }
        }
    }
    const QString path = dir.filePath("bench.tpkx");
    QString error;
    if (!builder.write(path, &error)) {
        // qFatal aborts, so the timings never run on a package that was not written.
        qFatal("%s", qPrintable(error));
    }
    return path;
}

// Returns the fastest of the runs, in milliseconds, so one slow pass from a busy disk or cache
// does not count.
double bestOf(const std::function<void()>& work)
{
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    int tileCount = 0;
    qint64 tileBytes = 0;
    const QString path = writePackage(dir, &tileCount, &tileBytes);

    qint64 read = 0;
    // The opened package is dropped at once, so its teardown falls inside the timed span too.
    const double openMs = bestOf([&] { TilePackage::open(path, nullptr); });
    const double readMs = bestOf([&] {
        // Reset on each run, so the check below compares the bytes of a single pass.
        read = 0;
        const auto package = TilePackage::open(path, nullptr);
        package->forEachTile([&](const TilePackage::StoredTile& tile) {
            // A tile that is listed but not found adds 0 bytes, which the size check after the
            // runs then catches.
            read += package->tile(tile.level, tile.row, tile.column).value_or("").size();
        });
    });
    if (read != tileBytes) {
        qFatal("read %lld bytes of tiles, %lld stored", read, tileBytes);
    }
    const double unzipMs = bestOf([&] {
        QProcess unzip;
        unzip.setStandardOutputFile(QProcess::nullDevice());
        // The pattern goes to unzip unexpanded, since QProcess runs no shell, and unzip matches it
        // against the entry names itself.
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), path, QStringLiteral("tile/*")});
        unzip.waitForFinished(-1);
    });
    // Integer division truncates, so 150.9 million bytes print as 150 MB.
    out << "tile package (" << tileCount << " tiles, " << tileBytes / 1000000 << " MB): open "
        << QString::number(openMs, 'f', 1) << " ms; open and read every tile "
        << QString::number(readMs, 'f', 0) << " ms, unzip -p of its bundles "
        << QString::number(unzipMs, 'f', 0) << " ms, ratio "
        << QString::number(readMs / unzipMs, 'f', 2) << " (goal 1.5)" << Qt::endl;
    return 0;
}
