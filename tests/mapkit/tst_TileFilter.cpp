#include "TileFilter.h"
#include "TilePackage.h"

#include <algorithm>
#include <QtTest>

// The dimming of tiles for the dark colour schemes, on the tiles of a real tile package.
class tst_TileFilter : public QObject
{
    Q_OBJECT

    // Every tile of the package's level 3 that it holds, decoded.
    static QList<QImage> realTiles()
    {
        QString error;
        const auto package = TilePackage::open(
            QStringLiteral(PELAGRIN_SOURCE_DIR "/tests/data/tilepackage/Usa.tpkx"), &error);
        if (!package) {
            qWarning() << error;
            return {};
        }
        QList<QImage> tiles;
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                if (const auto bytes = package->tile(3, row, column)) {
                    tiles << QImage::fromData(*bytes);
                }
            }
        }
        return tiles;
    }

    static int luma(QRgb pixel)
    {
        return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000;
    }

private slots:
    void eachLookOfEveryPixel()
    {
        const QList<QImage> tiles = realTiles();
        QVERIFY(tiles.size() >= 4);
        int brightestSeen = 0;
        int greenestSeen = 0;
        for (const QImage& tile : tiles) {
            QVERIFY(!tile.isNull());
            const QImage source = tile.convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(TileFilter::apply(tile, TileFilter::Kind::Plain), tile);
            const QImage dimmed = TileFilter::apply(tile, TileFilter::Kind::Dimmed)
                                      .convertToFormat(QImage::Format_ARGB32);
            const QImage red = TileFilter::apply(tile, TileFilter::Kind::Red)
                                   .convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(dimmed.size(), tile.size());
            QCOMPARE(red.size(), tile.size());
            for (int y = 0; y < source.height(); ++y) {
                for (int x = 0; x < source.width(); ++x) {
                    const QRgb was = source.pixel(x, y);
                    brightestSeen = std::max({brightestSeen, qRed(was), qGreen(was), qBlue(was)});
                    greenestSeen = std::max(greenestSeen, qGreen(was));
                    // Dusk: half of every channel, nothing above mid-grey, alpha kept.
                    const QRgb half = dimmed.pixel(x, y);
                    QCOMPARE(qRed(half), qRed(was) / 2);
                    QCOMPARE(qGreen(half), qGreen(was) / 2);
                    QCOMPARE(qBlue(half), qBlue(was) / 2);
                    QCOMPARE(qAlpha(half), qAlpha(was));
                    // Night: red alone, as bright as the pixel was, within the bound.
                    const QRgb dark = red.pixel(x, y);
                    QCOMPARE(qGreen(dark), 0);
                    QCOMPARE(qBlue(dark), 0);
                    QCOMPARE(qRed(dark), luma(was) * TileFilter::brightestRed / 255);
                    QCOMPARE(qAlpha(dark), qAlpha(was));
                }
            }
        }
        // The tiles hold colours above mid-grey and green ones, so that the bounds above
        // were met by pixels that break them unfiltered.
        QVERIFY2(brightestSeen > 0x80, qPrintable(QString::number(brightestSeen)));
        QVERIFY2(greenestSeen > 0x40, qPrintable(QString::number(greenestSeen)));
    }

    void aNullImageStaysNull()
    {
        for (const auto kind :
             {TileFilter::Kind::Plain, TileFilter::Kind::Dimmed, TileFilter::Kind::Red}) {
            QVERIFY(TileFilter::apply(QImage(), kind).isNull());
        }
    }
};

QTEST_GUILESS_MAIN(tst_TileFilter)
#include "tst_TileFilter.moc"
