#include "TilePackageScheme.h"

#include "WebMercator.h"

#include <cmath>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

namespace {

constexpr double mercatorHalfWorld = 20037508.342789244; // metres, x of longitude 180
constexpr double zoomTolerance = 0.01;                   // of a level's tile span
constexpr int deepestWebZoom = 29;

bool isWebMercatorWkid(int wkid)
{
    return wkid == 3857 || wkid == 102100 || wkid == 102113 || wkid == 900913;
}

QRectF extentFromCorners(double xmin, double ymin, double xmax, double ymax)
{
    return QRectF(QPointF(xmin, ymin), QPointF(xmax, ymax));
}

int wkidOf(const QJsonObject& spatialReference)
{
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
            const QString key =
                path.size() >= 2 ? path.at(path.size() - 2) + "/" + path.last() : path.last();
            if (lod) {
                lod->insert(path.last(), reader.text().toString().trimmed());
            } else {
                facts.values.insert(key, reader.text().toString().trimmed());
                facts.values.insert(path.last(), reader.text().toString().trimmed());
            }
        }
    }
    if (reader.hasError() && error) {
        *error = QStringLiteral("configuration is not readable XML: %1").arg(reader.errorString());
    }
    return facts;
}

double number(const QHash<QString, QString>& values, const QString& key)
{
    return values.value(key).toDouble();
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
    if (std::abs(zoom - nearest) > zoomTolerance || nearest < 0 || nearest > deepestWebZoom) {
        return -1;
    }
    const QPoint offset = webTileOffset(level);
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
    return QPoint(int(std::lround((origin.x() + mercatorHalfWorld) / span)),
                  int(std::lround((mercatorHalfWorld - origin.y()) / span)));
}

std::optional<QRectF> TilePackageScheme::extentInDegrees() const
{
    if (fullExtent.isEmpty()) {
        return std::nullopt;
    }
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
        return QPointF(std::clamp(x / mercatorHalfWorld * 180, -180.0, 180.0), latLon.y());
    };
    const QPointF southWest = toDegrees(fullExtent.left(), fullExtent.top());
    const QPointF northEast = toDegrees(fullExtent.right(), fullExtent.bottom());
    return QRectF(southWest, northEast);
}

std::optional<TilePackageScheme> TilePackageScheme::fromRootJson(const QByteArray& json,
                                                                 QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    const QJsonObject root = document.object();
    const QJsonObject tileInfo = root.value("tileInfo").toObject();
    if (!document.isObject() || tileInfo.isEmpty()) {
        if (error) {
            *error = QStringLiteral("root.json holds no tiling scheme");
        }
        return std::nullopt;
    }
    TilePackageScheme scheme;
    scheme.wkid = wkidOf(tileInfo.value("spatialReference").toObject());
    if (scheme.wkid == 0) {
        scheme.wkid = wkidOf(root.value("spatialReference").toObject());
    }
    const QJsonObject origin = tileInfo.value("origin").toObject();
    scheme.origin = QPointF(origin.value("x").toDouble(), origin.value("y").toDouble());
    scheme.tileSize = tileInfo.value("cols").toInt(tileInfo.value("rows").toInt(256));
    scheme.packetSize = root.value("storageInfo").toObject().value("packetSize").toInt(128);
    scheme.tileFormat = root.value("tileImageInfo").toObject().value("format").toString();
    if (scheme.tileFormat.isEmpty()) {
        scheme.tileFormat = tileInfo.value("format").toString();
    }
    scheme.describedAsV2 = true;
    for (const QJsonValue lod : tileInfo.value("lods").toArray()) {
        const QJsonObject o = lod.toObject();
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
    if (!facts.values.contains("TileOrigin/X") || facts.lods.isEmpty()) {
        if (error) {
            *error =
                xmlError.isEmpty() ? QStringLiteral("conf.xml holds no tiling scheme") : xmlError;
        }
        return std::nullopt;
    }
    TilePackageScheme scheme;
    const int latest = facts.values.value("LatestWKID").toInt();
    scheme.wkid = latest != 0 ? latest : facts.values.value("WKID").toInt();
    scheme.origin =
        QPointF(number(facts.values, "TileOrigin/X"), number(facts.values, "TileOrigin/Y"));
    scheme.tileSize = facts.values.value("TileCols", "256").toInt();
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
    if (!facts.values.contains("XMin") || !facts.values.contains("YMax")) {
        return std::nullopt;
    }
    return extentFromCorners(number(facts.values, "XMin"), number(facts.values, "YMin"),
                             number(facts.values, "XMax"), number(facts.values, "YMax"));
}
