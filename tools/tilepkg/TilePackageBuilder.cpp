/*
 * Builds a whole tile package in memory and writes it as an uncompressed ZIP archive with libzip.
 * write gathers the configuration (root.json for Tpkx, or conf.xml and conf.cdi) and passes it
 * through the recorded text edits. It then adds the bundles: tiles are grouped by level and
 * 128-by-128 block, and each block becomes a V2 bundle, or a V1 bundle with its .bundlx index. The
 * setters only store values and nothing is built until write, so they may be called in any order
 * before it.
 */
#include "TilePackageBuilder.h"

#include <cmath>
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringDecoder>
#include <QtEndian>
#include <zip.h>

namespace {

// Tiles per bundle side: a bundle covers 128 rows by 128 columns, 16384 slots.
constexpr int packet = 128;
// Half the Web Mercator world width in metres; the tile origin is written as (-halfWorld,
// halfWorld).
constexpr double halfWorld = 20037508.342789244;
// Metres per pixel at 96 dpi, used to turn a resolution into a scale.
constexpr double metresPerInchAt96Dpi = 0.0254 / 96;

// Writes the lowest size bytes of value, least significant first; higher bytes are dropped, so 5
// bytes hold only offsets below 2^40.
void appendLittle(QByteArray& bytes, quint64 value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes.append(char((value >> (8 * i)) & 0xff));
    }
}

// Code page 437 bytes of a name, for the entries stored without the UTF-8 flag.
QByteArray codePage437(const QString& name)
{
    // The position in this table gives the byte: 'Ç' at 0 is 0x80 and 'ü' at 1 is 0x81. ASCII
    // keeps its own byte, and any character not listed becomes '?'.
    static const QString upper =
        QString::fromUtf8("ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»");
    QByteArray bytes;
    for (const QChar c : name) {
        const qsizetype at = upper.indexOf(c);
        bytes.append(c.unicode() < 128 ? char(c.unicode()) : at >= 0 ? char(0x80 + at) : '?');
    }
    return bytes;
}

bool isAscii(const QString& name)
{
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 128; });
}

// Lays out a 64-byte header, an index of 8-byte entries for all 16384 slots, then the tile data,
// each tile preceded by its 4-byte length.
QByteArray v2Bundle(const QMap<int, QByteArray>& tiles)
{
    QByteArray header;
    const qint64 indexSize = 8LL * packet * packet;
    appendLittle(header, 3, 4);
    appendLittle(header, packet * packet, 4);
    appendLittle(header, 0, 4);
    appendLittle(header, 5, 4);
    appendLittle(header, 0, 8);
    appendLittle(header, 0, 8); // file size, filled below
    appendLittle(header, 40, 8);
    appendLittle(header, 20 + indexSize, 4);
    appendLittle(header, 3, 4);
    appendLittle(header, 16, 4);
    appendLittle(header, packet * packet, 4);
    appendLittle(header, 5, 4);
    appendLittle(header, indexSize, 4);
    QByteArray index(indexSize, '\0');
    QByteArray data;
    // Offsets are counted from the start of the bundle, so the header and the whole index come
    // before the first tile.
    const qint64 dataStart = header.size() + indexSize;
    for (auto it = tiles.begin(); it != tiles.end(); ++it) {
        appendLittle(data, it.value().size(), 4);
        // Taken after the length is appended, so the entry points at the tile bytes, not at their
        // length. For a first tile of 100 bytes, the offset is 64 + 131072 + 4 = 131140 and the
        // entry is 131140 | 100 << 40.
        const quint64 offset = dataStart + data.size();
        data.append(it.value());
        const quint64 entry = offset | (quint64(it.value().size()) << 40);
        // The slot is the tile's row within the block times 128 plus its column, as computed in
        // bundles; unused slots stay zero.
        qToLittleEndian<quint64>(entry, index.data() + 8 * it.key());
    }
    QByteArray bundle = header + index + data;
    // Patches the file-size field at byte 24 once the whole size is known.
    qToLittleEndian<quint64>(bundle.size(), bundle.data() + 24);
    return bundle;
}

// A V1 bundle (a 60-byte header, then per tile its length and bytes) and its index (a
// 16-byte header, then 5-byte offsets column by column, and a 16-byte trailer).
std::pair<QByteArray, QByteArray> v1Bundle(const QMap<int, QByteArray>& tiles, bool trailer)
{
    // The header is left zero-filled, and the 4-byte zero length after it is shared by every
    // absent slot.
    QByteArray bundle(60, '\0');
    const qint64 emptyOffset = bundle.size();
    appendLittle(bundle, 0, 4); // what absent tiles point at: a length of 0
    QByteArray index(16, '\0');
    QList<qint64> offsets(packet * packet, emptyOffset);
    for (auto it = tiles.begin(); it != tiles.end(); ++it) {
        // Unlike V2, a V1 offset points at the tile's length field, because it is recorded before
        // the length is appended.
        offsets[it.key()] = bundle.size();
        appendLittle(bundle, it.value().size(), 4);
        bundle.append(it.value());
    }
    // The index is written column by column, while slots are numbered row by row as 128 * row +
    // column.
    for (int column = 0; column < packet; ++column) {
        for (int row = 0; row < packet; ++row) {
            appendLittle(index, offsets.at(packet * row + column), 5);
        }
    }
    // Without the trailer, the index is 16 + 16384 * 5 = 81936 bytes; with it, 81952.
    if (trailer) {
        index.append(QByteArray(16, '\0'));
    }
    return {bundle, index};
}

} // namespace

void TilePackageBuilder::setLevels(int firstWebZoom, int count)
{
    m_firstWebZoom = firstWebZoom;
    m_levelCount = count;
}

double TilePackageBuilder::resolutionOfWebZoom(int zoom)
{
    // Divides the world width by 256 pixels and halves it for each zoom: zoom 0 gives about
    // 156543.03 m per pixel, zoom 1 about 78271.52.
    return std::ldexp(2 * halfWorld / 256, -zoom);
}

QByteArray TilePackageBuilder::image(const QColor& color, const char* format)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray TilePackageBuilder::rootJson() const
{
    QJsonArray lods;
    // LOD levels are numbered from 0 while resolutions start at m_firstWebZoom: with firstWebZoom
    // 3, level 0 gets the zoom 3 resolution, about 19567.88 m per pixel.
    for (int level = 0; level < m_levelCount; ++level) {
        const double resolution = resolutionOfWebZoom(m_firstWebZoom + level);
        lods.append(QJsonObject{{"level", level},
                                {"resolution", resolution},
                                {"scale", resolution / metresPerInchAt96Dpi}});
    }
    const QJsonObject reference{{"wkid", 102100}, {"latestWkid", 3857}};
    // fullExtent takes ymin from the rectangle's top and ymax from its bottom, so the rectangle's
    // top must hold the smaller y.
    const QJsonObject root{
        {"name", "test"},
        {"tileBundlesPath", "./tile"},
        {"tileImageInfo", QJsonObject{{"format", m_tileFormat}}},
        {"spatialReference", reference},
        {"storageInfo", QJsonObject{{"storageFormat", "esriMapCacheStorageModeCompactV2"},
                                    {"packetSize", packet}}},
        {"tileInfo", QJsonObject{{"rows", 256},
                                 {"cols", 256},
                                 {"dpi", 96},
                                 {"origin", QJsonObject{{"x", -halfWorld}, {"y", halfWorld}}},
                                 {"spatialReference", reference},
                                 {"lods", lods}}},
        {"fullExtent", QJsonObject{{"xmin", m_extent.left()},
                                   {"ymin", m_extent.top()},
                                   {"xmax", m_extent.right()},
                                   {"ymax", m_extent.bottom()},
                                   {"spatialReference", reference}}}};
    return QJsonDocument(root).toJson();
}

QByteArray TilePackageBuilder::confXml() const
{
    QString lods;
    for (int level = 0; level < m_levelCount; ++level) {
        const double resolution = resolutionOfWebZoom(m_firstWebZoom + level);
        // The scale is written with 6 decimals and the resolution with 17 significant digits,
        // enough for the double to read back unchanged.
        lods += QStringLiteral("<LODInfo xsi:type='typens:LODInfo'><LevelID>%1</LevelID>"
                               "<Scale>%2</Scale><Resolution>%3</Resolution></LODInfo>")
                    .arg(level)
                    .arg(resolution / metresPerInchAt96Dpi, 0, 'f', 6)
                    .arg(resolution, 0, 'g', 17);
    }
    // Only TpkV2 gets the V2 storage mode and TpkV1 gets the plain compact mode; Tpkx never writes
    // conf.xml.
    const QString storage = m_layout == Layout::TpkV2 ? "esriMapCacheStorageModeCompactV2"
                                                      : "esriMapCacheStorageModeCompact";
    return QStringLiteral(
               "<?xml version='1.0' encoding='utf-8'?>\n"
               "<CacheInfo xsi:type='typens:CacheInfo' "
               "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
               "xmlns:typens='http://www.esri.com/schemas/ArcGIS/10.1'>"
               "<TileCacheInfo xsi:type='typens:TileCacheInfo'>"
               "<SpatialReference xsi:type='typens:ProjectedCoordinateSystem'>"
               "<WKID>102100</WKID><LatestWKID>3857</LatestWKID></SpatialReference>"
               "<TileOrigin xsi:type='typens:PointN'><X>%1</X><Y>%2</Y></TileOrigin>"
               "<TileCols>256</TileCols><TileRows>256</TileRows><DPI>96</DPI>"
               "<LODInfos xsi:type='typens:ArrayOfLODInfo'>%3</LODInfos></TileCacheInfo>"
               "<TileImageInfo xsi:type='typens:TileImageInfo'><CacheTileFormat>%4"
               "</CacheTileFormat></TileImageInfo>"
               "<CacheStorageInfo xsi:type='typens:CacheStorageInfo'><StorageFormat>%5"
               "</StorageFormat><PacketSize>128</PacketSize></CacheStorageInfo></CacheInfo>\n")
        .arg(-halfWorld, 0, 'f', 6)
        .arg(halfWorld, 0, 'f', 6)
        .arg(lods, m_tileFormat, storage)
        .toUtf8();
}

QByteArray TilePackageBuilder::confCdi() const
{
    // Uses the same ymin-from-top convention as fullExtent in root.json.
    return QStringLiteral("<?xml version='1.0' encoding='utf-8'?>\n"
                          "<EnvelopeN xsi:type='typens:EnvelopeN' "
                          "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                          "xmlns:typens='http://www.esri.com/schemas/ArcGIS/10.1'>"
                          "<XMin>%1</XMin><YMin>%2</YMin><XMax>%3</XMax><YMax>%4</YMax>"
                          "</EnvelopeN>\n")
        .arg(m_extent.left(), 0, 'f', 6)
        .arg(m_extent.top(), 0, 'f', 6)
        .arg(m_extent.right(), 0, 'f', 6)
        .arg(m_extent.bottom(), 0, 'f', 6)
        .toUtf8();
}

QByteArray TilePackageBuilder::edited(QByteArray configuration) const
{
    // Edits apply in the order they were added and replace every occurrence, so a later edit sees
    // the text that earlier ones produced.
    for (const auto& [from, to] : m_configurationEdits) {
        configuration.replace(from, to);
    }
    return configuration;
}

QString TilePackageBuilder::bundleStem(int level, int firstRow, int firstColumn) const
{
    // Tpkx bundles sit under "tile"; both .tpk layouts use the root and levels folders,
    // "v101/Layers/_alllayers" by default.
    const QString folder =
        m_layout == Layout::Tpkx ? QStringLiteral("tile") : m_rootFolder + "/" + m_levelsFolder;
    // The level becomes two decimal digits and the first row and column four hex digits each:
    // level 3, row 128, column 256 gives "L03/R0080C0100".
    return QStringLiteral("%1/L%2/R%3C%4")
        .arg(folder)
        .arg(level, 2, 10, QLatin1Char('0'))
        .arg(firstRow, 4, 16, QLatin1Char('0'))
        .arg(firstColumn, 4, 16, QLatin1Char('0'));
}

QList<std::pair<QString, QByteArray>> TilePackageBuilder::bundles() const
{
    QMap<std::tuple<int, int, int>, QMap<int, QByteArray>> grouped;
    for (const Tile& tile : m_tiles) {
        // Row and column are rounded down to the first of their block: row 300 falls in the block
        // starting at 256, in slot row 44.
        const auto key = std::make_tuple(tile.level, tile.row - tile.row % packet,
                                         tile.column - tile.column % packet);
        // A later tile at the same level, row and column replaces an earlier one.
        grouped[key].insert(packet * (tile.row % packet) + tile.column % packet, tile.bytes);
    }
    QList<std::pair<QString, QByteArray>> files;
    // QMap iterates keys in ascending order, so bundles are emitted by level, then first row, then
    // first column.
    for (auto it = grouped.begin(); it != grouped.end(); ++it) {
        const auto [level, row, column] = it.key();
        const QString stem = bundleStem(level, row, column);
        if (m_layout == Layout::TpkV1) {
            const auto [bundle, index] = v1Bundle(it.value(), m_indexTrailer);
            // The cut shortens only the .bundle file; the .bundlx index stays whole.
            files.append({stem + ".bundle", bundle.left(bundle.size() - m_bundleBytesCut)});
            files.append({stem + ".bundlx", index});
        } else {
            const QByteArray bundle = v2Bundle(it.value());
            files.append({stem + ".bundle", bundle.left(bundle.size() - m_bundleBytesCut)});
        }
    }
    return files;
}

bool TilePackageBuilder::write(const QString& path, QString* error) const
{
    QList<std::pair<QString, QByteArray>> files;
    if (m_layout == Layout::Tpkx) {
        files.append({QStringLiteral("root.json"), edited(rootJson())});
        files.append({QStringLiteral("iteminfo.json"), QByteArray("{}")});
    } else {
        files.append({m_rootFolder + "/conf.xml", edited(confXml())});
        files.append({m_rootFolder + "/conf.cdi", edited(confCdi())});
    }
    files.append(bundles());

    int code = 0;
    // Removing the file and passing ZIP_TRUNCATE means no entries from an older file survive.
    QFile::remove(path);
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    bool ok = true;
    for (const auto& [name, bytes] : files) {
        // The archive copies the bytes when it is closed; they live until then in files.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), bytes.size(), 0);
        // ASCII names are added with the UTF-8 flag, and other names as code page 437 bytes with
        // the CP437 flag.
        const QByteArray entryName = isAscii(name) ? name.toUtf8() : codePage437(name);
        const zip_int64_t index = zip_file_add(archive, entryName.constData(), source,
                                               isAscii(name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437);
        // libzip does not take the source when the add fails, so it is freed here.
        if (index < 0) {
            zip_source_free(source);
        }
        // Every entry is stored without compression. Once ok is false, later files are still
        // added, but the archive is then discarded.
        ok = ok && index >= 0 && zip_set_file_compression(archive, index, ZIP_CM_STORE, 0) == 0;
    }
    if (!ok || zip_close(archive) != 0) {
        // Ends the archive without writing when an entry failed, and releases it when zip_close
        // failed.
        zip_discard(archive);
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}
