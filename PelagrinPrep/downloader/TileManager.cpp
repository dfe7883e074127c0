/*
 * Runs a whole download synchronously: it checks the box, opens a TileTarget, handles the world
 * tile and then each tile of the plan, and emits progress after each tile. Each tile is counted
 * once as present, fetched or failed, and losses the target reports later move tiles from fetched
 * to failed. The counts and the first failure stay readable after downloadFinished for the
 * completion texts.
 */
#include "TileManager.h"

#include "DownloadBox.h"
#include "TileDownloadPlan.h"
#include "TileTarget.h"

TileManager::TileManager(const TileService& service, QObject* parent)
    : QObject(parent), m_service(service)
{
}

void TileManager::downloadTiles(double north, double south, double east, double west, int minZoom,
                                int maxZoom, QString targetPath)
{
    // A call made while a download runs is ignored and emits no signal.
    if (m_busy) {
        return;
    }
    const QString problem = DownloadBox::problemOf(north, south, east, west);
    if (!problem.isEmpty()) {
        emit downloadRefused(problem);
        return;
    }
    m_busy = true;
    emit busyChanged();
    // The counters are reset only for an accepted download, so a refused one leaves the last
    // results readable.
    m_fetched = m_present = m_failed = 0;
    m_firstFailure.clear();
    // The world tile makes zoom 0 part of every download.
    const TileTarget::Description description{QRectF(QPointF(west, south), QPointF(east, north)), 0,
                                              maxZoom, m_service.attribution()};
    const std::unique_ptr<TileTarget> target = TileTarget::open(targetPath, description);
    const TileDownloadPlan plan(north, south, east, west, minZoom, maxZoom);
    // Progress counts from 1 because the world tile is number 1; the plan's tiles follow, and the
    // last signal carries current == total.
    const int total = int(plan.total());
    int current = 1;
    handleTile(*target, 0, 0, 0);
    emit downloadProgress(current, total);
    plan.forEachTile([&](int zoom, int column, int row) {
        handleTile(*target, zoom, column, row);
        emit downloadProgress(++current, total);
    });
    // finish can still report lost tiles, which countLoss moves from fetched to failed before busy
    // clears.
    countLoss(target->finish());
    m_busy = false;
    emit busyChanged();
    emit downloadFinished();
}

void TileManager::handleTile(TileTarget& target, int zoom, int column, int row)
{
    // A tile already stored is never fetched again, and it counts as present even when the target
    // is unusable.
    if (target.contains(zoom, column, row)) {
        ++m_present;
        return;
    }
    const QString name = target.nameOf(zoom, column, row);
    if (!target.isUsable()) {
        countFailure(name, target.unusableReason());
        return;
    }
    const TileFetcher::Result answer = m_fetcher.fetch(m_service.urlOf(zoom, column, row));
    if (!answer.ok) {
        countFailure(name, answer.error);
        return;
    }
    ++m_fetched;
    // The tile is counted as fetched before the write, and a failed write is taken back by
    // countLoss.
    countLoss(target.write(zoom, column, row, answer.body));
}

// Tiles counted as fetched that the target could not store after all.
void TileManager::countLoss(const TileTarget::Loss& loss)
{
    for (const QString& name : loss.tiles) {
        --m_fetched;
        countFailure(name, loss.reason);
    }
}

void TileManager::countFailure(const QString& fileName, const QString& reason)
{
    // The post-increment means only the failure seen while the count was 0 keeps its name and
    // reason.
    if (m_failed++ == 0) {
        m_firstFailure = fileName + QStringLiteral(": ") + reason;
    }
}

QString TileManager::completionTitle() const
{
    if (m_failed == 0) {
        return QStringLiteral("Download Complete");
    }
    // For example, 3 failed of 120 handled gives "Download finished with 3 of 120 tiles failed".
    return QStringLiteral("Download finished with %1 of %2 tiles failed")
        .arg(m_failed)
        .arg(handled());
}

QString TileManager::completionText() const
{
    if (m_failed == 0) {
        return QStringLiteral("Tiles have been successfully downloaded for Pelagrin.");
    }
    return QStringLiteral("The first failure: %1\n\nThe map will have gaps there. Download the "
                          "same area again to fetch the missing tiles.")
        .arg(m_firstFailure);
}
