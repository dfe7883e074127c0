/*
 * Checks TilePackage reading tile packages (.tpk and .tpkx zip archives of bundles) straight from
 * their archives. It also covers TilePackageTileSource mapping package levels to web zooms, and
 * TileImageBytes classifying and repairing damaged tile bytes. Most cases build a package with
 * TilePackageBuilder in a temporary directory, sometimes patching the written archive or its
 * configuration, then open it and compare what comes back. Others read fixture packages under
 * tests/data. The helpers in the anonymous namespace supply a sample tile set, build-then-open, a
 * raw zip writer and a loose colour comparison.
 */
#include "TileImageBytes.h"
#include "TilePackage.h"
#include "TilePackageBuilder.h"
#include "TilePackageTileSource.h"

#include <QColor>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <zip.h>

namespace {

// The real sample package is read by several cases, including the refused-file and concurrency
// cases.
const QString usaPackage = QStringLiteral(PELAGRIN_SOURCE_DIR "/tests/data/tilepackage/Usa.tpkx");
// The trailing slash lets fixture file names be appended directly.
const QString v1Folder = QStringLiteral(PELAGRIN_SOURCE_DIR "/tests/data/tilepackage/v1/");

using Layout = TilePackageBuilder::Layout;

// Tiles spread over two bundles of level 2 (columns 127 and 128 of the same row) and a
// few of levels 0 and 1, one of them stored with length 0.
QList<TilePackageBuilder::Tile> sampleTiles()
{
    // Fields are {level, row, column, bytes}. With bundles of 128 tiles, columns 127 and 128 of
    // row 5 fall into bundles C0000 and C0080 (0x80 = 128), and row 130 into R0080. The
    // zero-length level-1 tile means only 5 of these 6 tiles count as stored.
    return {{0, 0, 0, TilePackageBuilder::image(Qt::red)},
            {1, 1, 0, TilePackageBuilder::image(Qt::green, "JPEG")},
            {1, 0, 1, QByteArray()},
            {2, 5, 127, TilePackageBuilder::image(Qt::blue)},
            {2, 5, 128, TilePackageBuilder::image(Qt::yellow)},
            {2, 130, 3, TilePackageBuilder::image(Qt::cyan)}};
}

// This returns null when either the write or the open fails, after printing the error. Callers
// then need only QVERIFY the pointer.
std::unique_ptr<TilePackage> openBuilt(const TilePackageBuilder& builder, const QString& path)
{
    QString error;
    if (!builder.write(path, &error)) {
        qWarning() << error;
        return nullptr;
    }
    std::unique_ptr<TilePackage> package = TilePackage::open(path, &error);
    if (!package) {
        qWarning() << error;
    }
    return package;
}

// An archive of the given entries, stored uncompressed.
bool writeArchive(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        return false;
    }
    for (const auto& [name, content] : entries) {
        // With freep 0, libzip does not take the buffer. Its data is only read when zip_close
        // writes the archive, so entries must stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, content.constData(), content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        // On any failure the whole archive is discarded, so nothing is written to path.
        if (index < 0 || zip_set_file_compression(archive, index, ZIP_CM_STORE, 0) != 0) {
            zip_discard(archive);
            return false;
        }
    }
    // zip_close is where the archive is actually written; a non-zero result means the file was not
    // made.
    return zip_close(archive) == 0;
}

QColor centreColour(const QImage& image)
{
    // The colour is sampled at the middle pixel, e.g. (128, 128) for a 256-px tile.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool near(const QColor& a, const QColor& b)
{
    // Each channel may differ by up to 7, which leaves room for the lossy JPEG tiles. Alpha is not
    // compared.
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 &&
           std::abs(a.blue() - b.blue()) < 8;
}

} // namespace

// Tile packages read straight from their archives: every layout real packages show,
// the real sample package with its damaged tiles, and files that are no package.
class TestTilePackage : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a builder layout, its folders, whether the V1 index ends with a trailer, and
    // the configuration kind and storage name the package must report.
    void layoutsReadBackTileByTile_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("rootFolder");
        QTest::addColumn<QString>("levelsFolder");
        QTest::addColumn<bool>("indexTrailer");
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QString>("storage");
        // Empty folders leave the builder's defaults in place, since the test only sets folders
        // when one is given.
        QTest::newRow("tpkx") << int(Layout::Tpkx) << ""
                              << "" << true << "tpkx"
                              << "compact cache V2";
        QTest::newRow("tpk, V1") << int(Layout::TpkV1) << "v101/Layers"
                                 << "_alllayers" << true << "tpk"
                                 << "compact cache V1";
        QTest::newRow("tpk, V1 index without trailer") << int(Layout::TpkV1) << "v101/Layers"
                                                       << "_alllayers" << false << "tpk"
                                                       << "compact cache V1";
        QTest::newRow("tpk with V2 bundles") << int(Layout::TpkV2) << "v101/Layers"
                                             << "_alllayers" << true << "tpk"
                                             << "compact cache V2";
        // Non-ASCII and non-default folder names check that reading does not hinge on the default
        // names.
        QTest::newRow("other folders, legacy code page names")
            << int(Layout::TpkV1) << QString::fromUtf8("v101/Küste Süd") << "Lagen" << true << "tpk"
            << "compact cache V1";
    }

    void layoutsReadBackTileByTile()
    {
        QFETCH(int, layout);
        QFETCH(QString, rootFolder);
        QFETCH(QString, levelsFolder);
        QFETCH(bool, indexTrailer);
        QFETCH(QString, configuration);
        QFETCH(QString, storage);
        QTemporaryDir dir;
        // The layout travels through the data table as an int and is cast back here.
        TilePackageBuilder builder{Layout(layout)};
        if (!rootFolder.isEmpty()) {
            builder.setRootFolder(rootFolder);
            builder.setLevelsFolder(levelsFolder);
        }
        builder.setIndexTrailer(indexTrailer);
        for (const TilePackageBuilder::Tile& tile : sampleTiles()) {
            builder.addTile(tile);
        }
        const auto package = openBuilt(builder, dir.filePath("sample.tpk"));
        QVERIFY(package);
        QCOMPARE(package->configurationKind(), configuration);
        QCOMPARE(package->storageName(), storage);
        // The sample tiles use levels 0, 1 and 2 only.
        QCOMPARE(package->storedLevels(), QList<int>({0, 1, 2}));
        // Of the 6 sample tiles, the one of length 0 is not counted, leaving 5.
        QCOMPARE(package->tileCount(), 5);

        for (const TilePackageBuilder::Tile& tile : sampleTiles()) {
            const std::optional<QByteArray> read = package->tile(tile.level, tile.row, tile.column);
            // A stored length of 0 must read as no tile at all.
            if (tile.bytes.isEmpty()) {
                QVERIFY2(!read, "a tile of length 0 is no tile");
            } else {
                QVERIFY(read);
                QCOMPARE(*read, tile.bytes);
            }
        }
        // Column 126 lies in the same bundle as 127 but was never added. Row and column 5000 lie
        // beyond every bundle written.
        QVERIFY(!package->tile(2, 5, 126));
        QVERIFY(!package->tile(2, 5000, 5000));

        // Each entry is (level, row, column, size) in the order forEachTile visits them.
        QList<std::tuple<int, int, int, qint64>> listed;
        package->forEachTile([&](const TilePackage::StoredTile& t) {
            listed.append({t.level, t.row, t.column, t.size});
        });
        QCOMPARE(listed.size(), 5);
        // By level, then row across the bundles, then column.
        QCOMPARE(std::get<2>(listed.at(2)), 127);
        // Column 128 is in the next bundle, C0080, yet shares row 5, so it comes right after 127
        // and before row 130.
        QCOMPARE(std::get<2>(listed.at(3)), 128);
        // Row 130, in bundle R0080, is visited last.
        QCOMPARE(std::get<1>(listed.at(4)), 130);
        // size is the stored byte length, here that of level 0's red PNG.
        QCOMPARE(std::get<3>(listed.at(0)), qint64(sampleTiles().at(0).bytes.size()));
    }

    // Bundles cover packetSize x packetSize tiles from a row and column on that grid; one
    // named off the grid is left out, so that every tile listed can also be read.
    void bundlesOffTheBundleGridAreLeftOut()
    {
        QTemporaryDir dir;
        TilePackageBuilder builder(Layout::Tpkx);
        for (const TilePackageBuilder::Tile& tile : sampleTiles()) {
            builder.addTile(tile);
        }
        const QString path = dir.filePath("offgrid.tpkx");
        QString error;
        QVERIFY(builder.write(path, &error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // This is the bundle holding column 128, its start column written as hex 0080.
        QVERIFY(bytes.contains("tile/L02/R0000C0080.bundle"));
        // Column 0x81 = 129 is not a multiple of 128. The new name has the same length, so every
        // offset in the archive stays valid, and replace renames each copy of the name in the
        // archive.
        bytes.replace("tile/L02/R0000C0080.bundle", "tile/L02/R0000C0081.bundle");
        // The overwrite is in place, and since the byte count is unchanged the file keeps its
        // size.
        file.seek(0);
        file.write(bytes);
        file.close();

        const auto package = TilePackage::open(path, &error);
        QVERIFY2(package, qPrintable(error));
        // The 5 sample tiles less the one in the renamed bundle leaves 4.
        QCOMPARE(package->tileCount(), 4);
        QVERIFY(!package->tile(2, 5, 128));
        QVERIFY(!package->tile(2, 5, 129));
        int listed = 0;
        package->forEachTile([&](const TilePackage::StoredTile& t) {
            ++listed;
            // The listing must only offer tiles that a read also finds.
            QVERIFY(package->tile(t.level, t.row, t.column));
        });
        QCOMPARE(listed, 4);
    }

    void levelsMapToWebZoomsByResolution()
    {
        QTemporaryDir dir;
        TilePackageBuilder builder(Layout::Tpkx);
        // Web zooms start at 4 across 3 levels.
        builder.setLevels(4, 3); // levels 0, 1, 2 are web zooms 4, 5, 6
        // This is level 0 (zoom 4), row 5, column 3, giving TileKey {4, 3, 5}.
        builder.addTile({0, 5, 3, TilePackageBuilder::image(Qt::red)});
        // This is level 1 (zoom 5), row 10, column 7, which is TileKey {5, 7, 10} as {z, x, y}.
        builder.addTile({1, 10, 7, TilePackageBuilder::image(Qt::blue, "JPEG")});
        const std::shared_ptr<const TilePackage> package =
            openBuilt(builder, dir.filePath("deep.tpkx"));
        QVERIFY(package);
        // The source keeps the shared package alive.
        const TilePackageTileSource source(package);
        QCOMPARE(source.webZooms(), QList<int>({4, 5, 6}));

        const auto own = source.sourceFor({5, 7, 10});
        QVERIFY(own);
        QCOMPARE(own->tile, (TileKey{5, 7, 10}));
        // The blue tile is JPEG, so its colour is compared loosely.
        QVERIFY(near(centreColour(source.read(own->tile)), Qt::blue));

        // Zoom 6 has no tiles: the zoom-5 tile's lower-left quarter covers 6/14/21.
        const auto deeper = source.sourceFor({6, 14, 21});
        QVERIFY(deeper);
        QCOMPARE(deeper->tile, (TileKey{5, 7, 10}));
        // 14 / 2 = 7 remainder 0 gives the left half, and 21 / 2 = 10 remainder 1 gives the lower
        // half. In a 256-px tile that is x 0, y 128, 128 px wide and high.
        QCOMPARE(deeper->part, QRectF(0, 128, 128, 128));
        // Zoom 8 lies beyond the package: still drawn from its deepest tile.
        QCOMPARE(source.sourceFor({8, 7 * 8 + 2, 10 * 8 + 1})->tile, (TileKey{5, 7, 10}));
        // Zooms above the package's first level show nothing.
        QVERIFY(!source.sourceFor({3, 1, 2}));
        // The zoom-4 tile at column 3 covers zoom-5 columns 6 and 7, so column 8's zoom-4 ancestor
        // (column 4) is not stored either and nothing is found.
        QVERIFY(!source.sourceFor({5, 8, 10}));
    }

    void theSamplePackage()
    {
        QString error;
        const std::shared_ptr<const TilePackage> package = TilePackage::open(usaPackage, &error);
        QVERIFY2(package, qPrintable(error));
        QCOMPARE(package->configurationKind(), QString("tpkx"));
        QCOMPARE(package->storedLevels(), QList<int>({0, 1, 2, 3, 4, 5}));
        // 144 tiles are spread over the six stored levels 0 to 5.
        QCOMPARE(package->tileCount(), 144);
        // The scheme describes 24 levels, far more than the package stores.
        QCOMPARE(package->scheme().levels.size(), 24);
        const std::optional<QRectF> extent = package->scheme().extentInDegrees();
        QVERIFY(extent);
        // Edges are compared in hundredths of a degree, e.g. -178.22 for the left edge, so
        // floating-point noise does not matter.
        QCOMPARE(qRound(extent->left() * 100), -17822);
        QCOMPARE(qRound(extent->top() * 100), 1892);
        QCOMPARE(qRound(extent->right() * 100), -6697);
        QCOMPARE(qRound(extent->bottom() * 100), 7141);

        // Its level 0 and 1 tiles are damaged; they are repaired when shown, the others
        // are sound.
        const TilePackageTileSource source(package);
        // Two keys are at damaged levels 0 and 1; the zoom-5 tile is there to be sound.
        for (const TileKey key : {TileKey{0, 0, 0}, TileKey{1, 0, 0}, TileKey{5, 5, 11}}) {
            // A missing tile reads as empty bytes, which kindOf counts as damaged. The zoom-5 tile
            // must therefore exist for its check to pass.
            const QByteArray stored = package->tile(key.z, key.y, key.x).value_or("");
            QCOMPARE(TileImageBytes::kindOf(stored) == TileImageBytes::Kind::Damaged, key.z < 2);
            const QImage image = source.read(key);
            // Even the damaged tiles decode to full 256 x 256 images once repaired.
            QCOMPARE(image.size(), QSize(256, 256));
        }
        // The damage lies in the tile bytes alone; no index entry points outside its bundle.
        QCOMPARE(package->brokenIndexEntries(), 0);
    }

    // A real V1 package written by the vendor's tools: every tile listed by another reader
    // (level, row, column, size, SHA-1) is found by ours with the same bytes, and no other.
    void aV1PackageFromOutsideReadsAsListed()
    {
        QString error;
        const std::shared_ptr<const TilePackage> package =
            TilePackage::open(v1Folder + "states_filled.tpk", &error);
        QVERIFY2(package, qPrintable(error));
        QCOMPARE(package->configurationKind(), QString("tpk"));
        // Fields 1 to 5 of each row are level, row, column, size and SHA-1 in hex.
        QFile listing(v1Folder + "states_filled.tiles.tsv");
        QVERIFY(listing.open(QIODevice::ReadOnly | QIODevice::Text));
        listing.readLine(); // the header
        QSet<QString> listed;
        while (!listing.atEnd()) {
            // trimmed drops the line end, so the last field compares cleanly.
            const QList<QByteArray> f = listing.readLine().trimmed().split('\t');
            const int level = f.at(1).toInt();
            const int row = f.at(2).toInt();
            const int column = f.at(3).toInt();
            const std::optional<QByteArray> bytes = package->tile(level, row, column);
            const QString where = QString("L%1 R%2 C%3").arg(level).arg(row).arg(column);
            QVERIFY2(bytes, qPrintable(where));
            QCOMPARE(bytes->size(), f.at(4).toLongLong());
            // toHex writes lowercase, so the listing's digests must be lowercase too.
            QCOMPARE(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha1).toHex(), f.at(5));
            listed << where;
        }
        // 24 distinct tiles are listed.
        QCOMPARE(listed.size(), 24);
        QSet<QString> stored;
        package->forEachTile([&stored](const TilePackage::StoredTile& tile) {
            stored << QString("L%1 R%2 C%3").arg(tile.level).arg(tile.row).arg(tile.column);
        });
        // Set equality shows that forEachTile yields nothing beyond the listing and misses nothing
        // in it.
        QCOMPARE(stored, listed);
        QCOMPARE(package->tileCount(), 24);
        QCOMPARE(package->storedLevels(), QList<int>({0, 1, 2, 3, 4}));
        QCOMPARE(package->brokenIndexEntries(), 0);
    }

    void damagedTileBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("repairable");
        const QByteArray png = TilePackageBuilder::image(Qt::red);
        // The first 4 bytes of the PNG are dropped.
        QTest::newRow("signature start missing") << png.mid(4) << true;
        // Four stray bytes are appended after the image's end.
        QTest::newRow("stray bytes after the end")
            << png + QByteArray("\xae\x42\x60\x82", 4) << true;
        QTest::newRow("both") << png.mid(4) + QByteArray(4, '\0') << true;
        // The last 20 bytes are cut off.
        QTest::newRow("cut short") << png.left(png.size() - 20) << false;
        // With 5 bytes dropped, more of the signature is gone than repair restores.
        QTest::newRow("more of the signature missing") << png.mid(5) << false;
        QTest::newRow("not an image") << QByteArray("<html>error</html>") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void damagedTileBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, repairable);
        // Every row, the empty one included, must be classed as damaged, whether or not it can be
        // repaired.
        QCOMPARE(TileImageBytes::kindOf(bytes), TileImageBytes::Kind::Damaged);
        const std::optional<QByteArray> repaired = TileImageBytes::usable(bytes);
        QCOMPARE(repaired.has_value(), repairable);
        if (repairable) {
            // A repair must give back exactly the PNG the builder made.
            QCOMPARE(*repaired, TilePackageBuilder::image(Qt::red));
        }
    }

    void filesThatAreNoPackageAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << "text"
                                   << "not a zip archive";
        QTest::newRow("truncated package") << "truncated"
                                           << "not a zip archive";
        QTest::newRow("zip without configuration") << "zip"
                                                   << "neither root.json nor conf.xml";
        // For this row nothing is written, so path does not exist at open.
        QTest::newRow("missing file") << "missing"
                                      << "No such file";
        QTest::newRow("empty root.json") << "empty"
                                         << "root.json holds no tiling scheme";
    }

    void filesThatAreNoPackageAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("package.tpkx");
        QFile file(path);
        if (kind == "text") {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("level,row,column\n");
        } else if (kind == "truncated") {
            QFile usa(usaPackage);
            QVERIFY(usa.open(QIODevice::ReadOnly) && file.open(QIODevice::WriteOnly));
            // Keeping only the first half leaves out the zip central directory, which sits at the
            // end.
            file.write(usa.read(usa.size() / 2));
        } else if (kind == "zip") {
            TilePackageBuilder builder(Layout::Tpkx);
            QString error;
            QVERIFY(builder.write(path, &error));
            // An archive of other files: rewrite root.json's name.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            // note.json has the same length as root.json, so the archive stays a valid zip without
            // that entry.
            bytes.replace("root.json", "note.json");
            file.seek(0);
            file.write(bytes);
        } else if (kind == "empty") {
            // With an empty configuration beside one bundle entry, the refusal can only come from
            // root.json.
            QVERIFY(writeArchive(path, {{"root.json", ""}, {"tile/L00/R0000C0000.bundle", "x"}}));
        }
        // This closes whichever branch opened the file; for the other branches it does nothing.
        file.close();
        QString error;
        QVERIFY(!TilePackage::open(path, &error));
        QVERIFY2(error.contains(reason, Qt::CaseInsensitive), qPrintable(error));
    }

    // A configuration outside the bounds every real package keeps to is refused at open,
    // with its reason, before any bundle is read: a bundle size of 20,000 took gigabytes
    // for the first tile, 200,000 overflowed.
    void schemesOutOfBoundsAreRefusedAtOpen_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("levels");
        QTest::addColumn<QRectF>("extent");
        QTest::addColumn<QString>("reason"); // empty: opened
        // This is the half-width of the world square in metres.
        const double half = 20037508.342789244;
        const QRectF world(QPointF(-half, -half), QPointF(half, half));
        const int tpkx = int(Layout::Tpkx);
        const int tpk = int(Layout::TpkV1);
        // Each row gives the layout, the configuration text to replace and its replacement, the
        // level count, the extent and the expected error prefix.
        QTest::newRow("bundle size 20000")
            << tpkx << QByteArray("\"packetSize\": 128") << QByteArray("\"packetSize\": 20000") << 6
            << world << "the bundle size 20000 in the configuration";
        QTest::newRow("bundle size 200000")
            << tpkx << QByteArray("\"packetSize\": 128") << QByteArray("\"packetSize\": 200000")
            << 6 << world << "the bundle size 200000 in the configuration";
        QTest::newRow("bundle size 0")
            << tpk << QByteArray("<PacketSize>128<") << QByteArray("<PacketSize>0<") << 6 << world
            << "the bundle size 0 in the configuration";
        QTest::newRow("bundle size not a power of two")
            << tpk << QByteArray("<PacketSize>128<") << QByteArray("<PacketSize>100<") << 6 << world
            << "the bundle size 100 in the configuration is not a power of two";
        QTest::newRow("tiles 0 px wide")
            << tpkx << QByteArray("\"cols\": 256") << QByteArray("\"cols\": 0") << 6 << world
            << "the tile size 0 x 256 px";
        QTest::newRow("tiles 4096 px high")
            << tpk << QByteArray("<TileRows>256<") << QByteArray("<TileRows>4096<") << 6 << world
            << "the tile size 256 x 4096 px";
        // An empty from means no edit, so only the level count from setLevels is out of bounds.
        QTest::newRow("100 levels") << tpkx << QByteArray() << QByteArray() << 100 << world
                                    << "the configuration has 100 levels of detail, not 1 to 32";
        QTest::newRow("no levels") << tpkx << QByteArray() << QByteArray() << 0 << world
                                   << "the configuration has 0 levels of detail";
        QTest::newRow("level 40") << tpkx << QByteArray("\"level\": 5,")
                                  << QByteArray("\"level\": 40,") << 6 << world
                                  << "level 40 in the configuration is not within 0 to 31";
        // A later element of the same name in a level of detail is the one read.
        QTest::newRow("scale not a number")
            << tpk << QByteArray("</Scale><Resolution>")
            << QByteArray("</Scale><Scale>nan</Scale><Resolution>") << 6 << world
            << "level 0 in the configuration has a resolution or scale that is no finite";
        QTest::newRow("resolution infinite")
            << tpk << QByteArray("</Resolution></LODInfo>")
            << QByteArray("</Resolution><Resolution>inf</Resolution></LODInfo>") << 6 << world
            << "level 0 in the configuration has a resolution or scale that is no finite";
        // The extent's left edge is NaN.
        QTest::newRow("extent not a number")
            << tpk << QByteArray() << QByteArray() << 6
            << QRectF(QPointF(qQNaN(), 0), world.topRight())
            << "the full extent in the configuration is not finite";
        QTest::newRow("extent infinite") << tpk << QByteArray() << QByteArray() << 6
                                         << QRectF(world.topLeft(), QPointF(qInf(), half))
                                         << "the full extent in the configuration is not finite";
        // A left edge at -1e20 m lies far outside the world square.
        QTest::newRow("extent far beyond the world")
            << tpkx << QByteArray() << QByteArray() << 6
            << QRectF(QPointF(-1e20, -half), world.bottomRight())
            << "the full extent in the configuration reaches beyond the edge of the world";
        // A second X element holding nan follows the first, and the later one is read.
        QTest::newRow("origin not a number")
            << tpk << QByteArray("</X>") << QByteArray("</X><X>nan</X>") << 6 << world
            << "the tile origin in the configuration is not finite";
        // The bounds themselves, and the world's edge rounded outwards, are taken.
        QTest::newRow("bundle size 1024") << tpkx << QByteArray("\"packetSize\": 128")
                                          << QByteArray("\"packetSize\": 1024") << 6 << world << "";
        QTest::newRow("tiles of 128 and 1024 px")
            << tpk << QByteArray("<TileCols>256</TileCols><TileRows>256<")
            << QByteArray("<TileCols>1024</TileCols><TileRows>128<") << 6 << world << "";
        // 32 levels is the upper bound itself and is accepted.
        QTest::newRow("32 levels") << tpkx << QByteArray() << QByteArray() << 32 << world << "";
        // Each edge 0.5 m past the world square is still accepted.
        QTest::newRow("the world's edge rounded outwards")
            << tpk << QByteArray() << QByteArray() << 6 << world.adjusted(-0.5, -0.5, 0.5, 0.5)
            << "";
        // A null QRectF is also accepted.
        QTest::newRow("no extent") << tpkx << QByteArray() << QByteArray() << 6 << QRectF() << "";
    }

    void schemesOutOfBoundsAreRefusedAtOpen()
    {
        QFETCH(int, layout);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, levels);
        QFETCH(QRectF, extent);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        TilePackageBuilder builder{Layout(layout)};
        // Web zooms start at 0, with levels as given by the row.
        builder.setLevels(0, levels);
        builder.setExtent(extent);
        if (!from.isEmpty()) {
            // The configuration is only edited when the row names text to replace.
            builder.editConfiguration(from, to);
        }
        builder.addTile({0, 0, 0, TilePackageBuilder::image(Qt::red)});
        const QString path = dir.filePath("bounds.tpk");
        QString error;
        // The builder writes out-of-bounds configurations too, so any refusal has to come from
        // TilePackage::open.
        QVERIFY(builder.write(path, &error));
        const std::unique_ptr<TilePackage> package = TilePackage::open(path, &error);
        if (reason.isEmpty()) {
            QVERIFY2(package, qPrintable(error));
            return;
        }
        QVERIFY(!package);
        // The expected reasons are prefixes; the error may say more after them.
        QVERIFY2(error.startsWith(reason), qPrintable(error));
    }

    // A bundle cut short loses its last tiles; each one lost is counted as damaged, the
    // ones whose length was cut off with them as well as the ones cut through.
    void bundlesCutShortCountEveryTileLost_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<int>("lost");
        for (const int layout : {int(Layout::TpkV1), int(Layout::Tpkx)}) {
            // The V1 layout is named V1 and the tpkx layout V2.
            const char* name = layout == int(Layout::TpkV1) ? "V1" : "V2";
            QTest::addRow("%s, inside the last tile", name) << layout << "last" << 1;
            QTest::addRow("%s, inside the last tile's length", name) << layout << "length" << 1;
            QTest::addRow("%s, inside the last two tiles", name) << layout << "two" << 2;
        }
    }

    void bundlesCutShortCountEveryTileLost()
    {
        QFETCH(int, layout);
        QFETCH(QString, cut);
        QFETCH(int, lost);
        // One bundle; its tiles lie in it in the order of their place in the bundle.
        const QList<TilePackageBuilder::Tile> tiles{{1, 0, 0, TilePackageBuilder::image(Qt::red)},
                                                    {1, 0, 1, TilePackageBuilder::image(Qt::green)},
                                                    {1, 1, 0, TilePackageBuilder::image(Qt::blue)}};
        // The blue tile is the last one in the bundle, so a cut from the end reaches it first.
        const qint64 last = tiles.at(2).bytes.size();
        // Each tile is preceded by a 4-byte length.
        const qint64 lengthField = 4;
        // Counted from the bundle's end, "last" removes half the blue tile. "length" removes all
        // of it plus 2 of its 4 length bytes. "two" removes it, its whole length field and half of
        // the green tile.
        const qint64 bytesCut = cut == "last" ? last / 2
                                : cut == "length"
                                    ? last + lengthField / 2
                                    : last + lengthField + tiles.at(1).bytes.size() / 2;
        QTemporaryDir dir;
        TilePackageBuilder builder{Layout(layout)};
        // The builder truncates each bundle it writes by bytesCut bytes.
        builder.setBundlesCutShort(bytesCut);
        for (const TilePackageBuilder::Tile& tile : tiles) {
            builder.addTile(tile);
        }
        const auto package = openBuilt(builder, dir.filePath("cut.tpk"));
        QVERIFY(package);
        QCOMPARE(package->brokenIndexEntries(), lost);
        QCOMPARE(package->tileCount(), tiles.size() - lost);
        // The first tile lies before any cut, so it reads intact in every row.
        QCOMPARE(package->tile(1, 0, 0), tiles.at(0).bytes);
        // The last tile is lost in every row.
        QVERIFY(!package->tile(1, 1, 0));
    }

    void concurrentReadsGetTheirOwnTiles()
    {
        // A null error pointer is passed, since no message is needed here.
        const std::shared_ptr<const TilePackage> package = TilePackage::open(usaPackage, nullptr);
        QVERIFY(package);
        QList<TilePackage::StoredTile> tiles;
        package->forEachTile([&](const TilePackage::StoredTile& tile) { tiles.append(tile); });
        QHash<quint64, QByteArray> expected;
        for (const auto& t : tiles) {
            // TileKey takes {level, column, row} as {z, x, y}, and its id serves as the hash key.
            expected.insert(TileKey{t.level, t.column, t.row}.id(),
                            *package->tile(t.level, t.row, t.column));
        }
        // A second package, never read before, makes its first tile reads from the threads
        // concurrently.
        const std::shared_ptr<const TilePackage> fresh = TilePackage::open(usaPackage, nullptr);
        std::atomic<int> wrong = 0;
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t) {
            threads.append(QThread::create([&, t] {
                // Thread t reads indices t, t + 4, t + 8 and so on up to 3 x 144 = 432. The four
                // threads together read every tile three times, about 108 reads each.
                for (int i = t; i < tiles.size() * 3; i += 4) {
                    const auto& tile = tiles.at(i % tiles.size());
                    // The optional result is compared with the expected bytes; a missing tile
                    // never equals them.
                    if (fresh->tile(tile.level, tile.row, tile.column) !=
                        expected.value(TileKey{tile.level, tile.column, tile.row}.id())) {
                        ++wrong;
                    }
                }
            }));
            threads.last()->start();
        }
        // Each thread is waited for before it is deleted, since the threads capture locals by
        // reference.
        for (QThread* thread : threads) {
            thread->wait();
            delete thread;
        }
        QCOMPARE(wrong.load(), 0);
        // The shared package still reports all 144 tiles after the concurrent reads.
        QCOMPARE(fresh->tileCount(), 144);
    }
};

QTEST_GUILESS_MAIN(TestTilePackage)
#include "tst_TilePackage.moc"
