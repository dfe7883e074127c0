#pragma once

#include "TileKey.h"
#include "TileSource.h"

#include <memory>
#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

// Reads tile images off the GUI thread and keeps the decoded ones in memory, within a
// bound. A tile that cannot be read (damaged, empty, not an image) is remembered as
// missing and not read again; one whose source could not be read just then (a file busy
// with another program's commit) is forgotten, and the map asked to draw again after a
// pause, which reads it again.
class TileImageLoader : public QObject
{
    Q_OBJECT

public:
    // The bound of the decoded images, in kilobytes (a 256-pixel tile takes 256).
    static constexpr int defaultCacheKilobytes = 96 * 1024;
    // The pause before tiles that could not be read just then are read again.
    static constexpr int retryMilliseconds = 250;

    explicit TileImageLoader(QObject* parent = nullptr);
    ~TileImageLoader() override;

    // The image of the source's tile, when decoded; otherwise starts reading it (once)
    // and returns a null image. The reading keeps the source alive.
    QImage image(const TileKey& key, const std::shared_ptr<const TileSource>& source);
    bool failed(const TileKey& key) const { return m_failed.contains(key.id()); }
    // Forgets everything (another folder is shown).
    void clear();
    int cachedKilobytes() const { return m_images.totalCost(); }

signals:
    // A tile was read (or found unreadable).
    void tileReady();
    // The source could not be read for a tile (where), for a reason that is the source's
    // own (why: a damaged file), not the tile's.
    void readFailed(const QString& where, const QString& why);

private:
    void store(quint64 id, const TileSource::Reading& reading, const QString& where,
               int generation);

    QThreadPool m_pool;
    QTimer m_retry;
    QCache<quint64, QImage> m_images;
    QSet<quint64> m_pending;
    QSet<quint64> m_failed;
    int m_generation = 0;
};
