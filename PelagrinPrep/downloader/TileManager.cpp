#include "TileManager.h"

#include "DownloadBox.h"
#include "TileDownloadPlan.h"
#include "TileFolderWriter.h"

TileManager::TileManager(const TileService& service, QObject* parent)
    : QObject(parent), m_service(service)
{
}

void TileManager::downloadTiles(double north, double south, double east, double west, int minZoom,
                                int maxZoom, QString targetPath)
{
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
    m_fetched = m_present = m_failed = 0;
    m_firstFailure.clear();
    const TileFolderWriter folder(TileDownloadPlan::folderOf(targetPath));
    const TileDownloadPlan plan(north, south, east, west, minZoom, maxZoom);
    const int total = int(plan.total());
    int current = 1;
    handleTile(folder, 0, 0, 0);
    emit downloadProgress(current, total);
    plan.forEachTile([&](int zoom, int column, int row) {
        handleTile(folder, zoom, column, row);
        emit downloadProgress(++current, total);
    });
    m_busy = false;
    emit busyChanged();
    emit downloadFinished();
}

void TileManager::handleTile(const TileFolderWriter& folder, int zoom, int column, int row)
{
    const QString name = TileDownloadPlan::fileName(zoom, column, row);
    if (folder.contains(name)) {
        ++m_present;
        return;
    }
    if (!folder.isUsable()) {
        countFailure(name, folder.unusableReason());
        return;
    }
    QString error;
    const TileFetcher::Result answer = m_fetcher.fetch(m_service.urlOf(zoom, column, row));
    if (!answer.ok) {
        countFailure(name, answer.error);
    } else if (!folder.write(name, answer.body, &error)) {
        countFailure(name, error);
    } else {
        ++m_fetched;
    }
}

void TileManager::countFailure(const QString& fileName, const QString& reason)
{
    if (m_failed++ == 0) {
        m_firstFailure = fileName + QStringLiteral(": ") + reason;
    }
}

QString TileManager::completionTitle() const
{
    if (m_failed == 0) {
        return QStringLiteral("Download Complete");
    }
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
