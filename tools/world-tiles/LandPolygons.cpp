/*
 * Turns GeoJSON text into land polygons. read parses the document, then collect walks it
 * recursively: it descends from a FeatureCollection into its features and from a Feature into its
 * geometry. It turns each Polygon, or each member of a MultiPolygon, into a list of rings through
 * polygonOf and ringOf. Unknown types, missing keys and malformed positions are skipped silently
 * rather than reported.
 */
#include "LandPolygons.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A position with fewer than two numbers is dropped. Values after the second, such as altitude,
// are ignored.
QPolygonF ringOf(const QJsonArray& positions)
{
    QPolygonF ring;
    for (const QJsonValue& position : positions) {
        const QJsonArray pair = position.toArray();
        if (pair.size() >= 2) {
            ring << QPointF(pair.at(0).toDouble(), pair.at(1).toDouble());
        }
    }
    return ring;
}

LandPolygons::Polygon polygonOf(const QJsonArray& rings)
{
    LandPolygons::Polygon polygon;
    for (const QJsonValue& ring : rings) {
        polygon << ringOf(ring.toArray());
    }
    return polygon;
}

// A missing "features" or "coordinates" key reads as an empty array and adds nothing.
void collect(const QJsonObject& object, QList<LandPolygons::Polygon>& land)
{
    const QString type = object.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("FeatureCollection")) {
        for (const QJsonValue& feature : object.value(QStringLiteral("features")).toArray()) {
            collect(feature.toObject(), land);
        }
    } else if (type == QLatin1String("Feature")) {
        collect(object.value(QStringLiteral("geometry")).toObject(), land);
    } else if (type == QLatin1String("Polygon")) {
        land << polygonOf(object.value(QStringLiteral("coordinates")).toArray());
    } else if (type == QLatin1String("MultiPolygon")) {
        for (const QJsonValue& polygon : object.value(QStringLiteral("coordinates")).toArray()) {
            land << polygonOf(polygon.toArray());
        }
    }
}

} // namespace

QList<LandPolygons::Polygon> LandPolygons::read(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // The error is set only on failure. Valid JSON that is an array or scalar gets "not a GeoJSON
    // object". A valid object with no polygons returns an empty list and leaves the error
    // untouched.
    if (!document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError
                     ? parseError.errorString()
                     : QStringLiteral("not a GeoJSON object");
        return {};
    }
    QList<Polygon> land;
    collect(document.object(), land);
    return land;
}
