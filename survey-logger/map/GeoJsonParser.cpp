/*
 * Parses GeoJSON text and turns each feature into a map item through itemOf. itemOf reads the
 * geometry's coordinates into QGeoCoordinate lists. Malformed coordinates throw
 * UnusableCoordinates, which both public methods catch and log as ERROR, returning nothing.
 * Unsupported types and coordinates off the globe are only logged as DEBUG, and the feature is
 * skipped.
 */
#include "GeoJsonParser.h"

#include "store/DiagnosticLog.h"

#include <QGeoCoordinate>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A coordinate list that cannot be read ends the whole file, as a thrown error would.
struct UnusableCoordinates
{
    // Written into the log after "parseGeoJson error: ".
    QString reason;
};

// GeoJSON puts longitude first, so [5.1, 53.4] becomes latitude 53.4 and longitude 5.1. Fewer than
// two numbers throws.
QGeoCoordinate coordinateOf(const QJsonValue& position)
{
    const QJsonArray pair = position.toArray();
    if (pair.size() < 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble()) {
        throw UnusableCoordinates{QStringLiteral("a position is not a pair of numbers")};
    }
    // A third value (altitude) is not drawn.
    return QGeoCoordinate(pair.at(1).toDouble(), pair.at(0).toDouble());
}

// A single unreadable position throws for the whole list.
QVariantList coordinatesOf(const QJsonValue& positions)
{
    if (!positions.isArray()) {
        throw UnusableCoordinates{QStringLiteral("coordinates are not a list of positions")};
    }
    QVariantList coordinates;
    for (const QJsonValue& position : positions.toArray()) {
        coordinates << QVariant::fromValue(coordinateOf(position));
    }
    return coordinates;
}

// Gives a polygon's outer ring, or a MultiPolygon's first part; an empty or non-list value throws.
QJsonValue firstOf(const QJsonValue& list)
{
    if (!list.isArray() || list.toArray().isEmpty()) {
        throw UnusableCoordinates{QStringLiteral("a ring or part is missing")};
    }
    return list.toArray().first();
}

// QGeoCoordinate::isValid rejects latitudes beyond ±90 and longitudes beyond ±180. An empty list
// passes.
bool onTheGlobe(const QVariantList& coordinates)
{
    for (const QVariant& value : coordinates) {
        const QGeoCoordinate coordinate = value.value<QGeoCoordinate>();
        if (!coordinate.isValid()) {
            return false;
        }
    }
    return true;
}

} // namespace

GeoJsonParser::GeoJsonParser(DiagnosticLog& log, QObject* parent) : QObject(parent), m_log(log) {}

QVariantList GeoJsonParser::parseGeoJson(const QString& geoJsonText)
{
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(geoJsonText.toUtf8(), &parsed);
    const auto failed = [this](const QString& reason) {
        m_log.logger(QStringLiteral("ERROR"), QStringLiteral("parseGeoJson error: ") + reason);
        return QVariantList();
    };
    // A JSON syntax error is logged with the parser's message.
    if (parsed.error != QJsonParseError::NoError) {
        return failed(parsed.errorString());
    }
    const QJsonObject root = document.object();
    const QString type = root.value(QStringLiteral("type")).toString();
    QJsonArray features;
    if (type == QLatin1String("FeatureCollection")) {
        const QJsonValue list = root.value(QStringLiteral("features"));
        if (!list.isArray()) {
            return failed(QStringLiteral("the collection has no features list"));
        }
        features = list.toArray();
    } else if (type == QLatin1String("Feature")) {
        features.append(root);
    }
    QVariantList items;
    try {
        // Features that give a null item are skipped.
        for (const QJsonValue& feature : std::as_const(features)) {
            const QVariant item = itemOf(feature.toObject());
            if (!item.isNull()) {
                items << item;
            }
        }
    } catch (const UnusableCoordinates& error) {
        return failed(error.reason);
    }
    return items;
}

QVariant GeoJsonParser::geoJsonToMapItem(const QVariantMap& feature)
{
    try {
        // The map comes from QML and is converted back to JSON so it takes the same path as a
        // file's features.
        return itemOf(QJsonObject::fromVariantMap(feature));
    } catch (const UnusableCoordinates& error) {
        m_log.logger(QStringLiteral("ERROR"),
                     QStringLiteral("parseGeoJson error: ") + error.reason);
        return {};
    }
}

QVariant GeoJsonParser::itemOf(const QJsonObject& feature)
{
    const QJsonObject geometry = feature.value(QStringLiteral("geometry")).toObject();
    if (geometry.isEmpty()) {
        return {};
    }
    const QJsonValue coords = geometry.value(QStringLiteral("coordinates"));
    QString type = geometry.value(QStringLiteral("type")).toString();
    QVariantList coordinates;
    if (type == QLatin1String("Point")) {
        coordinates << QVariant::fromValue(coordinateOf(coords));
    } else if (type == QLatin1String("LineString")) {
        coordinates = coordinatesOf(coords);
    } else if (type == QLatin1String("Polygon")) {
        // Only the outer ring is kept; inner rings are ignored.
        coordinates = coordinatesOf(firstOf(coords));
    } else if (type == QLatin1String("MultiPolygon")) {
        // Renamed so the views only handle Point, LineString and Polygon.
        type = QStringLiteral("Polygon");
        coordinates = coordinatesOf(firstOf(firstOf(coords)));
    } else {
        m_log.logger(QStringLiteral("DEBUG"), QStringLiteral("Unsupported GeoJSON type: ") + type);
        return {};
    }
    if (!onTheGlobe(coordinates)) {
        m_log.logger(QStringLiteral("DEBUG"),
                     QStringLiteral("GeoJSON feature off the globe (latitude beyond 90 or "
                                    "longitude beyond 180) not drawn"));
        return {};
    }
    // Missing properties give an empty map.
    return QVariantMap{
        {QStringLiteral("type"), type},
        {QStringLiteral("geometryData"), QVariantMap{{QStringLiteral("arr"), coordinates}}},
        {QStringLiteral("geometryProperties"),
         feature.value(QStringLiteral("properties")).toObject().toVariantMap()}};
}
