/*
 * Checks how a folder of tile images is read: names are parsed to tile keys and printed back, and
 * a request for any tile is answered by the nearest stored tile at that level or a lower one, with
 * the sub-rectangle to draw. The parsing checks are table-driven. The lookup checks build a
 * temporary folder of empty files, so only file names matter.
 */
#include "FolderTileSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A tile folder: names in and out of the scheme, and lower levels drawn for missing
// deeper tiles.
class TestFolderTileSource : public QObject
{
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isTile");
        QTest::newRow("scheme") << "osm_100-l-3-12-823-2296.png" << true;
        QTest::newRow("world tile") << "osm_100-l-3-0-0-0.png" << true;
        // In a name the fields after the prefix read level, column, row, so this asks for column 4
        // at level 2, which must be rejected.
        QTest::newRow("column beyond the level") << "osm_100-l-3-2-4-0.png" << false;
        // A column too large for any integer type must fail to parse rather than wrap.
        QTest::newRow("huge numbers") << "osm_100-l-3-99-99999999999-1.png" << false;
        QTest::newRow("other prefix") << "tile-3-1-1.png" << false;
        QTest::newRow("four numbers") << "osm_100-l-3-3-1-1-1.png" << false;
        QTest::newRow("negative") << "osm_100-l-3-3--1-1.png" << false;
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, isTile);
        QCOMPARE(FolderTileSource::keyOf(name).has_value(), isTile);
        if (isTile) {
            // Parsing then printing must give back the exact name, so no second spelling of a key
            // is accepted.
            QCOMPARE(FolderTileSource::fileName(*FolderTileSource::keyOf(name)), name);
        }
    }

    void missingTilesComeFromTheNearestLowerLevel()
    {
        QTemporaryDir dir;
        for (const QString& name : {"osm_100-l-3-8-10-20.png", "osm_100-l-3-10-40-80.png",
                                    "osm_100-l-3-10-41-80.png", "notes.txt"}) {
            // Opening for writing creates an empty file; the content is never read here.
            QFile(QDir(dir.path()).filePath(name)).open(QIODevice::WriteOnly);
        }
        const FolderTileSource source(dir.path());
        // notes.txt does not match the scheme, so three of the four files count.
        QCOMPARE(source.tileCount(), 3);

        // Level 12 inside tile 10/41/80: its part at column 1, row 2 of a 4 x 4 split.
        const auto deeper = source.sourceFor({12, 41 * 4 + 1, 80 * 4 + 2});
        QVERIFY(deeper.has_value());
        QCOMPARE(deeper->tile, (TileKey{10, 41, 80}));
        // Two levels down splits the 256-pixel tile into 4 x 4 parts of 64: column 1 gives x = 64
        // and row 2 gives y = 128.
        QCOMPARE(deeper->part, QRectF(64, 128, 64, 64));

        // Level 10 beside the level-10 tiles: from level 8.
        const auto fromEight = source.sourceFor({10, 42, 81});
        QVERIFY(fromEight.has_value());
        QCOMPARE(fromEight->tile, (TileKey{8, 10, 20}));
        // 42 = 4*10 + 2 and 81 = 4*20 + 1, so the part starts at x = 2*64 = 128 and y = 1*64 = 64.
        QCOMPARE(fromEight->part, QRectF(128, 64, 64, 64));

        // An exact tile is itself, whole.
        QCOMPARE(source.sourceFor({10, 40, 80})->part, QRectF(0, 0, 256, 256));
        // Outside everything the folder holds: nothing.
        QVERIFY(!source.sourceFor({10, 0, 0}).has_value());
        QVERIFY(source.pathOf({8, 10, 20}).endsWith("/osm_100-l-3-8-10-20.png"));
    }

    void aMissingFolderHoldsNoTile()
    {
        // A folder that does not exist gives an empty source, not a failure.
        const FolderTileSource source("/no/such/folder");
        QCOMPARE(source.tileCount(), 0);
        QVERIFY(!source.sourceFor({3, 1, 1}).has_value());
    }
};

QTEST_GUILESS_MAIN(TestFolderTileSource)
#include "tst_FolderTileSource.moc"
