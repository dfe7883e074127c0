#pragma once

#include "TileFetcher.h"
#include "TileService.h"
#include "TileTarget.h"

#include <QObject>

// Downloads the tiles of a box and zoom range, and the world tile, into a tile-cache
// folder or an MBTiles file (a target ending in ".mbtiles"), one request at a time,
// skipping tiles the target already holds. Progress counts every tile handled; at the
// end the numbers fetched, already present and failed, and the reason of the first
// failure, say whether the target is complete. A box that
// cannot be downloaded (NORTH south of SOUTH, say) is refused before anything is done.
class TileManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int fetched READ fetched NOTIFY downloadFinished)
    Q_PROPERTY(int alreadyPresent READ alreadyPresent NOTIFY downloadFinished)
    Q_PROPERTY(int failed READ failed NOTIFY downloadFinished)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The tile and reason of the first failure of the last download; empty without one.
    Q_PROPERTY(QString firstFailure READ firstFailure NOTIFY downloadFinished)
    // What the completion dialog says about the last download: its title and its text.
    Q_PROPERTY(QString completionTitle READ completionTitle NOTIFY downloadFinished)
    Q_PROPERTY(QString completionText READ completionText NOTIFY downloadFinished)

public:
    explicit TileManager(const TileService& service = TileService(), QObject* parent = nullptr);

    const TileService& service() const { return m_service; }
    int fetched() const { return m_fetched; }
    int alreadyPresent() const { return m_present; }
    int failed() const { return m_failed; }
    int handled() const { return m_fetched + m_present + m_failed; }
    bool busy() const { return m_busy; }
    QString firstFailure() const { return m_firstFailure; }
    QString completionTitle() const;
    QString completionText() const;

    // Returns when every tile has been handled; a call while a download runs is ignored,
    // a box that cannot be downloaded is refused with downloadRefused.
    Q_INVOKABLE void downloadTiles(double north, double south, double east, double west,
                                   int minZoom, int maxZoom, QString targetPath);

    // The file a download to an MBTiles file picked in the window writes.
    Q_INVOKABLE static QString mbtilesFileOf(const QString& target)
    {
        return TileTarget::mbtilesFileOf(target);
    }

signals:
    void downloadProgress(int current, int total);
    void downloadFinished();
    void downloadRefused(const QString& reason);
    void busyChanged();

private:
    void handleTile(TileTarget& target, int zoom, int column, int row);
    void countLoss(const TileTarget::Loss& loss);
    void countFailure(const QString& fileName, const QString& reason);

    TileService m_service;
    TileFetcher m_fetcher;
    int m_fetched = 0;
    int m_present = 0;
    int m_failed = 0;
    QString m_firstFailure;
    bool m_busy = false;
};
