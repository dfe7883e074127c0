#pragma once

#include "TileFetcher.h"
#include "TileService.h"

#include <QObject>

class TileFolderWriter;

// Downloads the tiles of a box and zoom range, and the world tile, into a tile-cache
// folder, one request at a time, skipping tiles the folder already holds. Progress
// counts every tile handled; at the end the numbers fetched, already present and failed
// say whether the folder is complete.
class TileManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int fetched READ fetched NOTIFY downloadFinished)
    Q_PROPERTY(int alreadyPresent READ alreadyPresent NOTIFY downloadFinished)
    Q_PROPERTY(int failed READ failed NOTIFY downloadFinished)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // What the completion dialog says about the last download.
    Q_PROPERTY(QString completionText READ completionText NOTIFY downloadFinished)

public:
    explicit TileManager(const TileService& service = TileService(), QObject* parent = nullptr);

    const TileService& service() const { return m_service; }
    int fetched() const { return m_fetched; }
    int alreadyPresent() const { return m_present; }
    int failed() const { return m_failed; }
    bool busy() const { return m_busy; }
    QString completionText() const;

    // Returns when every tile has been handled; a call while a download runs is ignored.
    Q_INVOKABLE void downloadTiles(double north, double south, double east, double west,
                                   int minZoom, int maxZoom, QString targetPath);

signals:
    void downloadProgress(int current, int total);
    void downloadFinished();
    void busyChanged();

private:
    void handleTile(const TileFolderWriter& folder, int zoom, int column, int row);

    TileService m_service;
    TileFetcher m_fetcher;
    int m_fetched = 0;
    int m_present = 0;
    int m_failed = 0;
    bool m_busy = false;
};
