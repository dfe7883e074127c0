#include "TileImageLoader.h"
#include "TileSource.h"

#include <atomic>
#include <QSignalSpy>
#include <QtTest>

// The map's tile reader: a tile whose source could not be read just then is read again;
// a damaged one is not.
class TestTileImageLoader : public QObject
{
    Q_OBJECT

    // One tile, whose first reads fail: "again" says whether the failure is worth another
    // try (as a file busy with another program's commit is).
    class FlakySource : public TileSource
    {
    public:
        FlakySource(int failures, bool again) : m_failures(failures), m_again(again) {}
        qsizetype tileCount() const override { return 1; }
        std::optional<Sourcing> sourceFor(const TileKey& wanted) const override
        {
            return Sourcing{wanted, QRectF(0, 0, 256, 256)};
        }
        QImage read(const TileKey& key) const override { return readTile(key).image; }
        Reading readTile(const TileKey&) const override
        {
            if (m_reads++ < m_failures) {
                return {QImage(), m_again};
            }
            QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::darkCyan);
            return {image, false};
        }
        QString describe(const TileKey&) const override { return QStringLiteral("the tile"); }
        int reads() const { return m_reads; }

    private:
        const int m_failures;
        const bool m_again;
        mutable std::atomic<int> m_reads{0};
    };

    // Asks for the tile each time the loader says a tile is ready, as the map does when
    // it draws, until it is given or the loader stops asking to be drawn again.
    static QImage askUntilGiven(TileImageLoader& loader,
                                const std::shared_ptr<const TileSource>& source)
    {
        const TileKey key{3, 2, 1};
        QSignalSpy ready(&loader, &TileImageLoader::tileReady);
        QImage image = loader.image(key, source);
        for (int drawn = 0; image.isNull() && drawn < 10 && ready.wait(2000); ++drawn) {
            image = loader.image(key, source);
        }
        return image;
    }

private slots:
    void readsAgainWhatCouldNotBeReadThen()
    {
        TileImageLoader loader;
        const auto source = std::make_shared<FlakySource>(2, true);
        const QImage image = askUntilGiven(loader, source);
        QVERIFY(!image.isNull());
        QCOMPARE(image.pixel(10, 10), QColor(Qt::darkCyan).rgba());
        QCOMPARE(source->reads(), 3);
        QVERIFY(!loader.failed({3, 2, 1}));
    }

    void damagedTileIsReadOnce()
    {
        TileImageLoader loader;
        const auto source = std::make_shared<FlakySource>(1, false);
        QVERIFY(askUntilGiven(loader, source).isNull());
        QCOMPARE(source->reads(), 1);
        QVERIFY(loader.failed({3, 2, 1}));
    }
};

QTEST_MAIN(TestTileImageLoader)
#include "tst_TileImageLoader.moc"
