/*
 * Hands out decoded tile images from a cost-limited cache and reads missing ones on a pool of two
 * threads, passing each result back to the loader's thread through a queued call to store(). While
 * a tile is pending, or after it failed, image() returns a null image at once and starts no read.
 * clear() raises the generation, so reads started before it are dropped when they arrive. A read
 * that asks to be tried again only starts the retry timer, whose tileReady makes the map ask anew.
 */
#include "TileImageLoader.h"

#include <QDebug>
#include <QPointer>

TileImageLoader::TileImageLoader(QObject* parent) : QObject(parent)
{
    // The cache's cost is in kilobytes, matching the cost store() gives each image.
    m_images.setMaxCost(defaultCacheKilobytes);
    m_pool.setMaxThreadCount(2);
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryMilliseconds);
    connect(&m_retry, &QTimer::timeout, this, &TileImageLoader::tileReady);
}

TileImageLoader::~TileImageLoader()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QImage TileImageLoader::image(const TileKey& key, const std::shared_ptr<const TileSource>& source)
{
    const quint64 id = key.id();
    if (const QImage* cached = m_images.object(id)) {
        return *cached;
    }
    if (m_pending.contains(id) || m_failed.contains(id)) {
        return {};
    }
    m_pending.insert(id);
    const int generation = m_generation;
    QPointer<TileImageLoader> self(this);
    m_pool.start([self, key, source, generation] {
        const TileSource::Reading reading = source->readTile(key);
        const QString where = source->describe(key);
        if (self) {
            QMetaObject::invokeMethod(
                self,
                [self, id = key.id(), reading, where, generation] {
                    if (self) {
                        self->store(id, reading, where, generation);
                    }
                },
                Qt::QueuedConnection);
        }
    });
    return {};
}

void TileImageLoader::store(quint64 id, const TileSource::Reading& reading, const QString& where,
                            int generation)
{
    if (generation != m_generation) {
        return; // read for a folder no longer shown
    }
    m_pending.remove(id);
    const QImage& image = reading.image;
    if (image.isNull() && reading.again) {
        m_retry.start(); // the map draws again then, and asks for the tile again
        return;
    }
    if (image.isNull()) {
        m_failed.insert(id);
        qDebug().noquote() << QStringLiteral("Tile could not be read, not drawn: ") + where;
        if (!reading.failure.isEmpty()) {
            emit readFailed(where, reading.failure);
        }
    } else {
        // A 256 by 256 ARGB32 image of 262144 bytes costs 257; the +1 gives every image a cost of
        // at least 1.
        m_images.insert(id, new QImage(image), int(image.sizeInBytes() / 1024) + 1);
    }
    emit tileReady();
}

void TileImageLoader::clear()
{
    ++m_generation;
    m_images.clear();
    m_pending.clear();
    m_failed.clear();
    m_retry.stop();
}
