/*
 * Checks TileDownloadPlan, which turns a north, south, east, west box and a zoom range into
 * per-level tile ranges and a total, plus its file naming and folder parsing. The data-driven
 * totals test compares total() with the number of tiles forEachTile() reports, counting the world
 * tile separately. The remaining tests pin the column order across longitude 180, the row order
 * for swapped latitudes, and the naming rules.
 */
#include "TileDownloadPlan.h"

#include <QtTest>

// What a download covers: tile ranges per level, totals, the antimeridian, file names and
// the target folder.
class TestTileDownloadPlan : public QObject
{
    Q_OBJECT

private slots:
    void totals_data()
    {
        QTest::addColumn<QList<double>>("box"); // north, south, east, west
        QTest::addColumn<int>("minZoom");
        QTest::addColumn<int>("maxZoom");
        QTest::addColumn<qint64>("total");
        // Worked totals: min 5 above max 4 leaves only the world tile (1); one tile per level for
        // zooms 10 to 13 gives 4 plus the world tile (5); zoom 2 over the world gives 4×4 plus 1
        // (17); zoom 1 clamped gives 2×2 plus 1 (5).
        QTest::newRow("min above max: the world tile only")
            << QList<double>{58, 57, -169, -170} << 5 << 4 << qint64(1);
        QTest::newRow("a box inside one tile at every level")
            << QList<double>{57.1005, 57.1, -170.2095, -170.21} << 10 << 13 << qint64(5);
        QTest::newRow("the whole world at zoom 2")
            << QList<double>{85, -85, 179.9, -180} << 2 << 2 << qint64(17);
        QTest::newRow("beyond the world: clamped")
            << QList<double>{89.9, -89.9, 500, -500} << 1 << 1 << qint64(5);
        // Bering Sea across 180 at zoom 3: columns 7 and 0.
        QTest::newRow("across longitude 180")
            << QList<double>{60, 55, -175, 175} << 3 << 3 << qint64(3);
    }

    void totals()
    {
        QFETCH(QList<double>, box);
        QFETCH(int, minZoom);
        QFETCH(int, maxZoom);
        QFETCH(qint64, total);
        const TileDownloadPlan plan(box[0], box[1], box[2], box[3], minZoom, maxZoom);
        QCOMPARE(plan.total(), total);
        // Starts at 1 because total() counts the world tile but forEachTile() does not report it,
        // so the visits plus one must equal total.
        qint64 visited = 1;
        plan.forEachTile([&](int zoom, int column, int row) {
            ++visited;
            // Each reported index must lie inside the 2^zoom by 2^zoom grid of its level, which is
            // how clamping of out-of-world boxes is seen.
            QVERIFY(column >= 0 && row >= 0 && column < (1 << zoom) && row < (1 << zoom));
        });
        QCOMPARE(visited, total);
    }

    void theAntimeridianIsCrossedEastward()
    {
        const TileDownloadPlan plan(66, 51, -160, 160, 4, 4);
        QList<int> columns;
        plan.forEachTile([&](int, int column, int row) {
            // Only the first row is collected, so the list shows the column order within a row:
            // from the west edge eastward, wrapping past the last column to 0.
            if (row == plan.levels().first().firstRow) {
                columns << column;
            }
        });
        // 160 E is column 15, 160 W column 0 at zoom 4.
        QCOMPARE(columns, QList<int>({15, 0}));
    }

    void latitudesInEitherOrderGiveTheSameRows()
    {
        const TileDownloadPlan northFirst(64, 55, -160, -175, 6, 6);
        const TileDownloadPlan southFirst(55, 64, -160, -175, 6, 6);
        QCOMPARE(northFirst.levels().first().firstRow, southFirst.levels().first().firstRow);
        QCOMPARE(northFirst.levels().first().lastRow, southFirst.levels().first().lastRow);
        QVERIFY(northFirst.levels().first().lastRow > northFirst.levels().first().firstRow);
    }

    void namesAndFolders()
    {
        // After a fixed prefix, the name holds zoom, column and row in that order, separated by
        // hyphens.
        QCOMPARE(TileDownloadPlan::fileName(3, 5, 2), QString("osm_100-l-3-3-5-2.png"));
        QCOMPARE(TileDownloadPlan::fileName(12, 823, 2296), QString("osm_100-l-3-12-823-2296.png"));
        // A file URL loses its scheme, and a drive-letter path also loses the slash before the
        // drive; plain paths pass through unchanged.
        QCOMPARE(TileDownloadPlan::folderOf("file:///D:/maps/area"), QString("D:/maps/area"));
        QCOMPARE(TileDownloadPlan::folderOf("file:///home/ship/tiles"),
                 QString("/home/ship/tiles"));
        QCOMPARE(TileDownloadPlan::folderOf("/home/ship/tiles"), QString("/home/ship/tiles"));
        QCOMPARE(TileDownloadPlan::folderOf("C:/maps"), QString("C:/maps"));
    }
};

QTEST_GUILESS_MAIN(TestTileDownloadPlan)
#include "tst_TileDownloadPlan.moc"
