#pragma once

#include <QJsonObject>
#include <QObject>
#include <QVariant>
#include <QVariantList>

class DiagnosticLog;

// Turns a survey-area GeoJSON file into the items the tile-cache map draws: one item
// per drawable feature, with its "type" ("Point", "LineString" or "Polygon"),
// "geometryData" {"arr": the coordinates as latitude and longitude} and
// "geometryProperties" (the feature's properties). Polygons keep their outer ring; a
// MultiPolygon gives the outer ring of its first part. Failures are logged.
class GeoJsonParser : public QObject
{
    Q_OBJECT

public:
    explicit GeoJsonParser(DiagnosticLog& log, QObject* parent = nullptr);

    // The items of a FeatureCollection or of a single Feature; none for other
    // documents. A malformed file, or a feature without usable coordinates, gives
    // none and the ERROR entry "parseGeoJson error: " with the reason.
    Q_INVOKABLE QVariantList parseGeoJson(const QString& geoJsonText);
    // One feature's item; null for a feature without geometry, of a type that is not
    // drawn (a DEBUG entry "Unsupported GeoJSON type: "), or with coordinates off the
    // globe (a DEBUG entry).
    Q_INVOKABLE QVariant geoJsonToMapItem(const QVariantMap& feature);

private:
    QVariant itemOf(const QJsonObject& feature);

    DiagnosticLog& m_log;
};
