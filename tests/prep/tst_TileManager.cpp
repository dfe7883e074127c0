/*
 * Runs TileManager against a loopback TileHttpServer and checks the whole download path. It checks
 * request order and User-Agent, progress signals, byte-for-byte files named by
 * TileDownloadPlan::fileName, skipping of tiles already on disk, and failure counting and
 * reporting. Each test gets a fresh manager and an emptied request log from init(), while one
 * server listens for the whole case. downloadTiles has finished, and downloadFinished has already
 * fired, by the time it returns. A box that downloadTiles refuses emits only downloadRefused and
 * touches neither the server nor the disk.
 */
#include "map/MapConfiguration.h"
#include "TileDownloadPlan.h"
#include "TileHttpServer.h"
#include "TileManager.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Progress = QList<std::pair<int, int>>;

// Turns each recorded downloadProgress emission into a (done, total) pair, taking the signal's
// first two arguments.
Progress progressOf(const QSignalSpy& spy)
{
    Progress steps;
    for (const QList<QVariant>& signal : spy) {
        steps.append({signal.at(0).toInt(), signal.at(1).toInt()});
    }
    return steps;
}

// Returns an empty array when the file cannot be opened, so a missing tile fails the comparison
// with the served bytes.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The downloader against a tile server on loopback: what it asks for and how, what it
// writes, what it skips, and what it does with failures.
class TestTileManager : public QObject
{
    Q_OBJECT

    TileHttpServer server;
    std::unique_ptr<TileManager> manager;

private slots:
    void initTestCase() { QVERIFY(server.listen()); }

    // A new manager per test keeps its fetched, failed and present counters and its first failure
    // from leaking between tests; failure modes set on the server are not reset here.
    void init()
    {
        server.clearRequests();
        manager = std::make_unique<TileManager>(TileService(server.urlTemplate()));
    }

    void aBoxIsFetchedOnceAndStoredByteForByte()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("tiles/bering");
        QSignalSpy progress(manager.get(), &TileManager::downloadProgress);
        QSignalSpy finished(manager.get(), &TileManager::downloadFinished);
        // Around St. Paul Island, levels 8 to 9.
        manager->downloadTiles(57.3, 57.0, -169.9, -170.5, 8, 9,
                               QUrl::fromLocalFile(folder).toString());
        // Checked straight after the call: the download has already completed when downloadTiles
        // returns.
        QCOMPARE(finished.count(), 1);
        const TileDownloadPlan plan(57.3, 57.0, -169.9, -170.5, 8, 9);
        const int total = int(plan.total());
        // One progress step per tile, the world tile included, counting 1 to total in order.
        QCOMPARE(progress.count(), total);
        for (int i = 0; i < total; ++i) {
            QCOMPARE(progressOf(progress).at(i), std::make_pair(i + 1, total));
        }
        // The world tile first, then z, y, x in the service's order.
        QCOMPARE(server.requestedPaths().first(), QString("/tile/0/0/0"));
        QCOMPARE(server.requestedPaths().size(), total);
        const QList<QByteArray> agents = server.userAgents();
        QCOMPARE(agents.size(), total);
        QVERIFY(std::all_of(agents.begin(), agents.end(), [](const QByteArray& agent) {
            return agent == "Mozilla/5.0 (PelagrinPrep/3.0)";
        }));
        // forEachTile skips the world tile; together with the file count below, this shows every
        // tile is on disk with exactly the served bytes and nothing extra.
        plan.forEachTile([&](int zoom, int column, int row) {
            QCOMPARE(
                contentOf(QDir(folder).filePath(TileDownloadPlan::fileName(zoom, column, row))),
                TileHttpServer::tilePng(zoom, column, row));
        });
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), total);
        QCOMPARE(manager->fetched(), total);
        QCOMPARE(manager->failed(), 0);
        QCOMPARE(manager->completionText(),
                 QString("Tiles have been successfully downloaded for Pelagrin."));

        // The folder is what the logger reads: its levels (the world tile aside) and extent.
        MapConfiguration map;
        map.setTilePath(folder);
        // The levels read back are 8 and 9, not 0, so the world tile file does not widen the zoom
        // range MapConfiguration reports.
        QCOMPARE(map.minZoom(), 8);
        QCOMPARE(map.maxZoom(), 9);
        QVERIFY(map.minLon() <= -170.5 && map.maxLon() >= -169.9);
        QVERIFY(map.minLat() <= 57.0 && map.maxLat() >= 57.3);

        // Again: no request, the same progress.
        const Progress first = progressOf(progress);
        progress.clear();
        server.clearRequests();
        // This time the folder is a plain path rather than a file URL. Every tile is found on disk
        // and nothing is requested, yet progress steps are emitted as before.
        manager->downloadTiles(57.3, 57.0, -169.9, -170.5, 8, 9, folder);
        QVERIFY(server.requestedPaths().isEmpty());
        QCOMPARE(progressOf(progress), first);
        QCOMPARE(manager->alreadyPresent(), total);
        QCOMPARE(manager->fetched(), 0);
    }

    void minAboveMaxHandlesTheWorldTileOnly()
    {
        QTemporaryDir dir;
        QSignalSpy progress(manager.get(), &TileManager::downloadProgress);
        QSignalSpy finished(manager.get(), &TileManager::downloadFinished);
        // Min 12 above max 11 gives only the world tile, so one request and one progress step of 1
        // of 1.
        manager->downloadTiles(58, 57, -169, -170, 12, 11, dir.path());
        QCOMPARE(progressOf(progress), Progress({{1, 1}}));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(server.requestedPaths(), QStringList({"/tile/0/0/0"}));
    }

    void failuresAreCountedAndNothingHalfIsWritten()
    {
        QTemporaryDir dir;
        // Zoom 1, the western half of the north: tiles 1/0/0 ... (z/y/x).
        server.fail("/tile/1/0/0", TileHttpServer::Failure::NotFound);
        server.fail("/tile/1/0/1", TileHttpServer::Failure::HtmlPage);
        server.fail("/tile/1/1/0", TileHttpServer::Failure::CutShort);
        // The box covers all four zoom-1 tiles, so total is 5. Three fail through a 404, an HTML
        // body and a truncated body, leaving the world tile and 1/1/1 fetched.
        manager->downloadTiles(80, -80, 170, -170, 1, 1, dir.path());
        QCOMPARE(manager->failed(), 3);
        QCOMPARE(manager->fetched(), 2); // the world tile and 1/1/1
        // Hidden files are listed too, so a partial or temporary file left by a failed tile would
        // show up here.
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QCOMPARE(files, QStringList({"osm_100-l-3-0-0-0.png", "osm_100-l-3-1-1-1.png"}));
        // The first failure in the order of the download, with the service's reason.
        QCOMPARE(manager->completionTitle(), QString("Download finished with 3 of 5 tiles failed"));
        QVERIFY2(manager->firstFailure().startsWith("osm_100-l-3-1-0-0.png: ") &&
                     manager->firstFailure().contains("Not Found"),
                 qPrintable(manager->firstFailure()));
        QVERIFY(manager->completionText().contains(manager->firstFailure()));

        // The next run fetches only the missing ones.
        server.clearRequests();
        server.fail("/tile/1/0/0", TileHttpServer::Failure::None);
        server.fail("/tile/1/0/1", TileHttpServer::Failure::None);
        server.fail("/tile/1/1/0", TileHttpServer::Failure::None);
        manager->downloadTiles(80, -80, 170, -170, 1, 1, dir.path());
        // Only the three missing tiles are asked for, and the world tile and 1/1/1 are skipped.
        // The order reads as z/y/x: (y0,x0), (y1,x0), (y0,x1), so columns are walked outermost and
        // rows within each column.
        QCOMPARE(server.requestedPaths(),
                 QStringList({"/tile/1/0/0", "/tile/1/1/0", "/tile/1/0/1"}));
        QCOMPARE(manager->failed(), 0);
        QCOMPARE(manager->completionTitle(), QString("Download Complete"));
        QVERIFY(manager->firstFailure().isEmpty());
    }

    // A service that cannot be reached fails every tile, and says why.
    void anUnreachableServiceFailsEveryTile()
    {
        // Listening and closing yields a loopback port with no listener, so each connection is
        // refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        TileManager unreachable{
            TileService(QString("http://127.0.0.1:%1/tile/{z}/{y}/{x}").arg(port))};
        QTemporaryDir dir;
        unreachable.downloadTiles(58, 57, -169, -170, 2, 2, dir.path());
        // Zoom 2 over this small box adds one tile to the world tile, so both fail; the first
        // failure named is the world tile, which is requested first.
        QCOMPARE(unreachable.failed(), 2);
        QCOMPARE(unreachable.completionTitle(),
                 QString("Download finished with 2 of 2 tiles failed"));
        QVERIFY2(unreachable.firstFailure().startsWith("osm_100-l-3-0-0-0.png: ") &&
                     unreachable.firstFailure().contains("refused"),
                 qPrintable(unreachable.firstFailure()));
    }

    void boxesThatAreRefused_data()
    {
        QTest::addColumn<QList<double>>("box"); // north, south, east, west
        QTest::addColumn<QString>("reason");
        // NaN as the south latitude must be refused as not a number, not merely fail a range
        // check.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("north below south")
            << QList<double>{52, 66, -157, 162} << "NORTH (52) lies south of SOUTH (66)";
        QTest::newRow("latitude beyond 90") << QList<double>{95, 58, -175, 172} << "-90 and 90";
        QTest::newRow("longitude beyond 180") << QList<double>{62, 58, 181, 172} << "-180 and 180";
        QTest::newRow("not a number") << QList<double>{62, nan, -175, 172} << "not a number";
    }

    // Nothing is asked for, no folder is made, and the reason is told.
    void boxesThatAreRefused()
    {
        QFETCH(QList<double>, box);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QSignalSpy refused(manager.get(), &TileManager::downloadRefused);
        QSignalSpy progress(manager.get(), &TileManager::downloadProgress);
        QSignalSpy finished(manager.get(), &TileManager::downloadFinished);
        manager->downloadTiles(box[0], box[1], box[2], box[3], 2, 3, dir.filePath("tiles"));
        QCOMPARE(refused.count(), 1);
        QVERIFY2(refused.first().first().toString().contains(reason),
                 qPrintable(refused.first().first().toString()));
        QCOMPARE(progress.count(), 0);
        QCOMPARE(finished.count(), 0);
        QVERIFY(server.requestedPaths().isEmpty());
        // The refusal comes before the target folder is created.
        QVERIFY(!QFileInfo::exists(dir.filePath("tiles")));
    }

    void aFolderThatCannotBeMadeFailsEveryTile()
    {
        QTemporaryDir dir;
        // A plain file named "file" makes "file/tiles" impossible to create.
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSignalSpy finished(manager.get(), &TileManager::downloadFinished);
        manager->downloadTiles(58, 57, -169, -170, 2, 2, dir.filePath("file/tiles"));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(manager->failed(), 2);
        QVERIFY(manager->firstFailure().endsWith("cannot be created"));
        // The folder failure counts every planned tile as failed and happens before any request,
        // yet downloadFinished still fires once.
        QVERIFY(server.requestedPaths().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTileManager)
#include "tst_TileManager.moc"
