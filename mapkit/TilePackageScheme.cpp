/*
 * Builds a tiling scheme from a package's configuration, either the JSON of root.json or the XML
 * of conf.xml with its extent taken from conf.cdi, and checks and interprets it. Both XML readers
 * share readXmlFacts, which flattens a document into text values by element name plus a list of
 * LODInfo blocks. outOfBoundsReason tests the parsed values before any bundle is read with them.
 * webZoomOf, webTileOffset and extentInDegrees relate a Web Mercator or geographic scheme to the
 * web's tile grid and to degrees.
 */
#include "TilePackageScheme.h"

#include "WebMercator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

namespace {

constexpr double mercatorHalfWorld = 20037508.342789244; // metres, x of longitude 180
// Used by webZoomOf: a level whose zoom works out at 3.005 counts as zoom 3, one at 3.02 has none.
constexpr double zoomTolerance = 0.01;                   // of a level's tile span
constexpr int deepestWebZoom = 29;
constexpr double geographicHalfWidth = 180; // degrees of longitude, for wkid 4326
constexpr double geographicHalfHeight = 90; // degrees of latitude

bool isWebMercatorWkid(int wkid)
{
    // The codes taken as Web Mercator here; 4326 is handled apart as degrees.
    return wkid == 3857 || wkid == 102100 || wkid == 102113 || wkid == 900913;
}

QRectF extentFromCorners(double xmin, double ymin, double xmax, double ymax)
{
    // The corners become top-left and bottom-right, so top() is ymin and bottom() is ymax;
    // reversed corners give an empty rectangle.
    return QRectF(QPointF(xmin, ymin), QPointF(xmax, ymax));
}

int wkidOf(const QJsonObject& spatialReference)
{
    // latestWkid wins when present and non-zero; a missing value reads as 0 and falls back to
    // wkid.
    const int latest = spatialReference.value("latestWkid").toInt();
    return latest != 0 ? latest : spatialReference.value("wkid").toInt();
}

// The elements of an XML document by their local name, the first occurrence of each,
// with LODInfo blocks gathered in order; enough for conf.xml and conf.cdi.
struct XmlFacts
{
    QHash<QString, QString> values;
    QList<QHash<QString, QString>> lods;
};

XmlFacts readXmlFacts(const QByteArray& xml, QString* error)
{
    XmlFacts facts;
    QXmlStreamReader reader(xml);
    QStringList path;
    QHash<QString, QString>* lod = nullptr;
    // path holds the names of the open elements, innermost last; lod is set while inside a LODInfo
    // block.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path.append(reader.name().toString());
            if (reader.name() == QLatin1String("LODInfo")) {
                facts.lods.append(QHash<QString, QString>());
                lod = &facts.lods.last();
            }
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("LODInfo")) {
                lod = nullptr;
            }
            path.removeLast();
        } else if (reader.isCharacters() && !reader.isWhitespace() && !path.isEmpty()) {
            // Text is stored under parent/name and under name alone, so the X inside TileOrigin is
            // found as TileOrigin/X and as X; a later text with the same key replaces an earlier
            // one.
            const QString key =
                path.size() >= 2 ? path.at(path.size() - 2) + "/" + path.last() : path.last();
            // Inside a LODInfo only the element's own name is the key, so LevelID, Resolution and
            // Scale go to that block's hash and not to values.
            if (lod) {
                lod->insert(path.last(), reader.text().toString().trimmed());
            } else {
                facts.values.insert(key, reader.text().toString().trimmed());
                facts.values.insert(path.last(), reader.text().toString().trimmed());
            }
        }
    }
    // What was gathered before a parse error is still returned; callers decide whether it
    // suffices.
    if (reader.hasError() && error) {
        *error = QStringLiteral("configuration is not readable XML: %1").arg(reader.errorString());
    }
    return facts;
}

double number(const QHash<QString, QString>& values, const QString& key)
{
    return values.value(key).toDouble();
}

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

bool isFiniteNumber(double value)
{
    return std::isfinite(value);
}

bool isFiniteNonNegative(double value)
{
    return std::isfinite(value) && value >= 0;
}

// The world of a spatial reference, in its units, with a little room at its edge; an
// empty rectangle when the reference's world is not known here.
QRectF worldOf(int wkid)
{
    if (isWebMercatorWkid(wkid)) {
        // Both worlds are centred on 0 and reach half their size times the tolerance each way.
        const double half = mercatorHalfWorld * TilePackageScheme::worldEdgeTolerance;
        return QRectF(QPointF(-half, -half), QPointF(half, half));
    }
    if (wkid == 4326) {
        const double halfWidth = geographicHalfWidth * TilePackageScheme::worldEdgeTolerance;
        const double halfHeight = geographicHalfHeight * TilePackageScheme::worldEdgeTolerance;
        return QRectF(QPointF(-halfWidth, -halfHeight), QPointF(halfWidth, halfHeight));
    }
    return {};
}

// Why the full extent cannot be taken (not finite, or beyond its world's edge); empty
// when it can. An extent of nothing (none stated) is taken: the package has no extent.
QString extentOutOfBoundsReason(const QRectF& extent, int wkid)
{
    const std::array<double, 4> edges{extent.left(), extent.top(), extent.right(), extent.bottom()};
    if (!std::all_of(edges.begin(), edges.end(), isFiniteNumber)) {
        return QStringLiteral("the full extent in the configuration is not finite");
    }
    const QRectF world = worldOf(wkid);
    // An unknown spatial reference has an empty world, so its extent passes on finiteness alone;
    // edges holds xmin, ymin, xmax, ymax.
    const bool inside = world.isEmpty() || (edges[0] >= world.left() && edges[2] <= world.right() &&
                                            edges[1] >= world.top() && edges[3] <= world.bottom());
    if (!inside) {
        return QStringLiteral("the full extent in the configuration reaches beyond the edge of "
                              "the world of its spatial reference (%1)")
            .arg(wkid);
    }
    return {};
}

} // namespace

bool TilePackageScheme::isWebMercator() const
{
    return isWebMercatorWkid(wkid);
}

const TilePackageScheme::Level* TilePackageScheme::levelOf(int level) const
{
    for (const Level& l : levels) {
        if (l.level == level) {
            return &l;
        }
    }
    return nullptr;
}

int TilePackageScheme::webZoomOf(const Level& level) const
{
    if (!isWebMercator() || level.resolution <= 0 || tileSize <= 0) {
        return -1;
    }
    // A web tile at zoom z spans 2 * half-world / 2^z metres.
    const double span = level.resolution * tileSize;
    const double zoom = std::log2(2 * mercatorHalfWorld / span);
    const double nearest = std::round(zoom);
    // A zoom off a whole number by more than the tolerance, or outside 0 to 29, has no web
    // equivalent.
    if (std::abs(zoom - nearest) > zoomTolerance || nearest < 0 || nearest > deepestWebZoom) {
        return -1;
    }
    const QPoint offset = webTileOffset(level);
    // The origin's distance from the world's top-left corner in tiles: an origin at (-20037508.34,
    // 20037508.34) gives 0 columns and 0 rows, matching offset (0, 0).
    const double columns = (origin.x() + mercatorHalfWorld) / span;
    const double rows = (mercatorHalfWorld - origin.y()) / span;
    // The grid must line up with the web tiles (usually it starts at the world's corner).
    if (std::abs(columns - offset.x()) > zoomTolerance ||
        std::abs(rows - offset.y()) > zoomTolerance) {
        return -1;
    }
    return int(nearest);
}

QPoint TilePackageScheme::webTileOffset(const Level& level) const
{
    const double span = level.resolution * tileSize;
    if (span <= 0) {
        return {};
    }
    // The number of web tiles from the world's top-left corner to the origin, rounded to whole
    // tiles.
    return QPoint(int(std::lround((origin.x() + mercatorHalfWorld) / span)),
                  int(std::lround((mercatorHalfWorld - origin.y()) / span)));
}

std::optional<QRectF> TilePackageScheme::extentInDegrees() const
{
    // No stated extent means no degrees.
    if (fullExtent.isEmpty()) {
        return std::nullopt;
    }
    // A geographic extent is already in degrees.
    if (wkid == 4326) {
        return fullExtent;
    }
    if (!isWebMercator()) {
        return std::nullopt;
    }
    // Metres to the world's pixels at zoom 0, then to degrees.
    const double size = WebMercator::worldSize(0);
    auto toDegrees = [&](double x, double y) {
        const QPointF pixel((x + mercatorHalfWorld) / (2 * mercatorHalfWorld) * size,
                            (mercatorHalfWorld - y) / (2 * mercatorHalfWorld) * size);
        const QPointF latLon = WebMercator::unproject(pixel, 0);
        // Longitude comes straight from x, linear in metres and clamped to ±180; only the other
        // coordinate goes through WebMercator::unproject.
        return QPointF(std::clamp(x / mercatorHalfWorld * 180, -180.0, 180.0), latLon.y());
    };
    // left and top are xmin and ymin, the south-west corner in metres; right and bottom the
    // north-east.
    const QPointF southWest = toDegrees(fullExtent.left(), fullExtent.top());
    const QPointF northEast = toDegrees(fullExtent.right(), fullExtent.bottom());
    return QRectF(southWest, northEast);
}

QString TilePackageScheme::outOfBoundsReason() const
{
    // 128 passes since 128 & 127 is 0; 100 fails since 100 & 99 is 96; 0 and negatives fail n > 0.
    if (!isPowerOfTwo(packetSize) || packetSize > largestPacketSize) {
        return QStringLiteral("the bundle size %1 in the configuration is not a power of two "
                              "from 1 to %2")
            .arg(packetSize)
            .arg(largestPacketSize);
    }
    // Both column and row sizes must lie within the bounds, tested through the smaller and the
    // larger.
    if (std::min(tileSize, tileRows) < smallestTileSize ||
        std::max(tileSize, tileRows) > largestTileSize) {
        return QStringLiteral("the tile size %1 x %2 px in the configuration is not within "
                              "%3 to %4 px")
            .arg(tileSize)
            .arg(tileRows)
            .arg(smallestTileSize)
            .arg(largestTileSize);
    }
    // Level numbers run 0 to deepestLevel, so more levels than that must repeat one.
    if (levels.isEmpty() || levels.size() > deepestLevel + 1) {
        return QStringLiteral("the configuration has %1 levels of detail, not 1 to %2")
            .arg(levels.size())
            .arg(deepestLevel + 1);
    }
    for (const Level& level : levels) {
        if (level.level < 0 || level.level > deepestLevel) {
            return QStringLiteral("level %1 in the configuration is not within 0 to %2")
                .arg(level.level)
                .arg(deepestLevel);
        }
        // NaN and infinities fail here; a zero resolution passes, and webZoomOf then gives it no
        // web zoom.
        if (!isFiniteNonNegative(level.resolution) || !isFiniteNonNegative(level.scale)) {
            return QStringLiteral("level %1 in the configuration has a resolution or scale "
                                  "that is no finite number of 0 or more")
                .arg(level.level);
        }
    }
    if (!std::isfinite(origin.x()) || !std::isfinite(origin.y())) {
        return QStringLiteral("the tile origin in the configuration is not finite");
    }
    // Last, the extent against the world of its spatial reference.
    return extentOutOfBoundsReason(fullExtent, wkid);
}

std::optional<TilePackageScheme> TilePackageScheme::fromRootJson(const QByteArray& json,
                                                                 QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    const QJsonObject root = document.object();
    const QJsonObject tileInfo = root.value("tileInfo").toObject();
    // A parse error yields an empty document, which fails here like a document without a tileInfo
    // object.
    if (!document.isObject() || tileInfo.isEmpty()) {
        if (error) {
            *error = QStringLiteral("root.json holds no tiling scheme");
        }
        return std::nullopt;
    }
    TilePackageScheme scheme;
    scheme.wkid = wkidOf(tileInfo.value("spatialReference").toObject());
    // A zero wkid in tileInfo falls back to the spatial reference at the root.
    if (scheme.wkid == 0) {
        scheme.wkid = wkidOf(root.value("spatialReference").toObject());
    }
    const QJsonObject origin = tileInfo.value("origin").toObject();
    scheme.origin = QPointF(origin.value("x").toDouble(), origin.value("y").toDouble());
    // cols defaults to rows, which defaults to 256, and rows then defaults to cols, so one stated
    // size gives square tiles.
    scheme.tileSize = tileInfo.value("cols").toInt(tileInfo.value("rows").toInt(256));
    scheme.tileRows = tileInfo.value("rows").toInt(scheme.tileSize);
    // Without storageInfo.packetSize the bundle size is 128.
    scheme.packetSize = root.value("storageInfo").toObject().value("packetSize").toInt(128);
    scheme.tileFormat = root.value("tileImageInfo").toObject().value("format").toString();
    if (scheme.tileFormat.isEmpty()) {
        scheme.tileFormat = tileInfo.value("format").toString();
    }
    // Set for every root.json; conf.xml sets it only when StorageFormat names CompactV2.
    scheme.describedAsV2 = true;
    for (const QJsonValue lod : tileInfo.value("lods").toArray()) {
        const QJsonObject o = lod.toObject();
        // Missing fields read as 0.
        scheme.levels.append({o.value("level").toInt(), o.value("resolution").toDouble(),
                              o.value("scale").toDouble()});
    }
    const QJsonObject extent = root.value("fullExtent").toObject();
    scheme.fullExtent =
        extentFromCorners(extent.value("xmin").toDouble(), extent.value("ymin").toDouble(),
                          extent.value("xmax").toDouble(), extent.value("ymax").toDouble());
    return scheme;
}

std::optional<TilePackageScheme> TilePackageScheme::fromConfXml(const QByteArray& xml,
                                                                QString* error)
{
    QString xmlError;
    const XmlFacts facts = readXmlFacts(xml, &xmlError);
    // Needs a TileOrigin X and at least one LODInfo; an XML parse error's text is preferred to the
    // general reason.
    if (!facts.values.contains("TileOrigin/X") || facts.lods.isEmpty()) {
        if (error) {
            *error =
                xmlError.isEmpty() ? QStringLiteral("conf.xml holds no tiling scheme") : xmlError;
        }
        return std::nullopt;
    }
    TilePackageScheme scheme;
    const int latest = facts.values.value("LatestWKID").toInt();
    // As for JSON: LatestWKID when non-zero, else WKID, else 0.
    scheme.wkid = latest != 0 ? latest : facts.values.value("WKID").toInt();
    scheme.origin =
        QPointF(number(facts.values, "TileOrigin/X"), number(facts.values, "TileOrigin/Y"));
    // TileCols defaults to 256 and TileRows to TileCols; text that is no number gives 0.
    scheme.tileSize = facts.values.value("TileCols", "256").toInt();
    scheme.tileRows = facts.values.value("TileRows", QString::number(scheme.tileSize)).toInt();
    scheme.packetSize = facts.values.value("PacketSize", "128").toInt();
    scheme.tileFormat = facts.values.value("CacheTileFormat");
    scheme.describedAsV2 = facts.values.value("StorageFormat").contains("CompactV2");
    for (const QHash<QString, QString>& lod : facts.lods) {
        scheme.levels.append(
            {lod.value("LevelID").toInt(), number(lod, "Resolution"), number(lod, "Scale")});
    }
    return scheme;
}

std::optional<QRectF> TilePackageScheme::extentFromConfCdi(const QByteArray& xml)
{
    const XmlFacts facts = readXmlFacts(xml, nullptr);
    // Only XMin and YMax are required; a missing YMin or XMax reads as 0.
    if (!facts.values.contains("XMin") || !facts.values.contains("YMax")) {
        return std::nullopt;
    }
    return extentFromCorners(number(facts.values, "XMin"), number(facts.values, "YMin"),
                             number(facts.values, "XMax"), number(facts.values, "YMax"));
}
