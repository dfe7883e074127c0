// A survey-area GeoJSON file's text turned into map items, and each feature of it
// turned into an item on its own as the views ask for it. Every item is a point, line
// or polygon whose coordinates are valid positions on the globe.
#include "FuzzEnvironment.h"
#include "map/GeoJsonParser.h"
#include "store/DiagnosticLog.h"

#include <QGeoCoordinate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void checkItem(const QVariant& item)
{
    if (item.isNull()) {
        return;
    }
    const QVariantMap map = item.toMap();
    const QString type = map.value(QStringLiteral("type")).toString();
    FuzzEnvironment::require(type == QLatin1String("Point") ||
                                 type == QLatin1String("LineString") ||
                                 type == QLatin1String("Polygon"),
                             "an item of a type that is not drawn");
    const QVariantList coordinates =
        map.value(QStringLiteral("geometryData")).toMap().value(QStringLiteral("arr")).toList();
    for (const QVariant& coordinate : coordinates) {
        FuzzEnvironment::require(coordinate.value<QGeoCoordinate>().isValid(),
                                 "an item with a position off the globe");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment& environment = FuzzEnvironment::instance();
    // A log whose database has no tables: entries reach the silenced debug output only.
    static DatabaseConnection connection(environment.path(QStringLiteral("storage")));
    static DiagnosticLog log(connection);
    GeoJsonParser parser(log);
    const QByteArray bytes = FuzzEnvironment::bytesOf(data, size);
    for (const QVariant& item : parser.parseGeoJson(QString::fromUtf8(bytes))) {
        checkItem(item);
    }
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    QJsonArray features = root.value(QStringLiteral("features")).toArray();
    features.append(root);
    for (const QJsonValue& feature : std::as_const(features)) {
        checkItem(parser.geoJsonToMapItem(feature.toObject().toVariantMap()));
    }
    return 0;
}
