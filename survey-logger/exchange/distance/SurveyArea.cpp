/*
 * Measures a GeoJSON document as one area. fromJson walks a FeatureCollection, a single Feature or
 * a bare geometry through addFeature, addGeometry and addPolygon. Each of these adds polygon
 * areas, taken geodesically on WGS 84 with GeographicLib, and feature names into one shared
 * Collected. Any polygon that cannot be measured sets the fault, and fromJson then fails the whole
 * document instead of returning part of its area. fromFile reads the file and puts its path in
 * front of any error.
 */
#include "SurveyArea.h"

#include <cmath>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// What the polygons of a document add up to.
struct Collected
{
    // The sum over every polygon counted, with holes already taken off.
    double squareMetres = 0;
    int polygons = 0;
    // Names of features that added a polygon, each once, in the order they first came.
    QStringList names;
    QString fault; // the first polygon that could not be measured
};

// The area of one ring in square metres; none when its positions are no longitude and
// latitude pairs or there are too few of them to close a ring.
std::optional<double> ringArea(const QJsonArray& ring)
{
    // A closed ring needs at least three positions plus the repeat of the first, so fewer than
    // four cannot enclose an area.
    if (ring.size() < 4) {
        return std::nullopt;
    }
    GeographicLib::PolygonArea polygon(GeographicLib::Geodesic::WGS84());
    // The last position repeats the first.
    for (qsizetype i = 0; i + 1 < ring.size(); ++i) {
        const QJsonArray position = ring.at(i).toArray();
        // GeoJSON puts longitude first, while AddPoint takes latitude first, hence the swapped
        // indexes. Only the latitude is range-checked.
        if (position.size() < 2 || !position.at(0).isDouble() || !position.at(1).isDouble() ||
            std::abs(position.at(1).toDouble()) > 90) {
            return std::nullopt;
        }
        polygon.AddPoint(position.at(1).toDouble(), position.at(0).toDouble());
    }
    double perimeter = 0;
    double area = 0;
    // Signed, so that a ring drawn clockwise gives its own area, not the rest of the globe.
    polygon.Compute(false, true, perimeter, area);
    return std::abs(area);
}

// One polygon: its outer ring less its holes.
void addPolygon(const QJsonArray& rings, Collected& collected)
{
    double area = 0;
    // The first ring is the outer one and counts positive; every later ring is a hole and is
    // subtracted. For example, an outer ring of 10 km² with holes of 2 and 3 km² gives 5 km².
    for (qsizetype i = 0; i < rings.size(); ++i) {
        const std::optional<double> ring = ringArea(rings.at(i).toArray());
        // A single unusable ring drops the whole polygon, and nothing of it is added.
        if (!ring) {
            collected.fault = QStringLiteral("a polygon ring without usable coordinates");
            return;
        }
        area += i == 0 ? *ring : -*ring;
    }
    // This check comes after the loop, which does nothing when there are no rings.
    if (rings.isEmpty()) {
        collected.fault = QStringLiteral("a polygon without rings");
        return;
    }
    // Holes larger than their outer ring would make the sum negative, so it is floored at zero;
    // the polygon still counts.
    collected.squareMetres += std::max(0.0, area);
    ++collected.polygons;
}

void addGeometry(const QJsonObject& geometry, const QString& name, Collected& collected)
{
    const QString type = geometry.value(QLatin1String("type")).toString();
    const QJsonArray coordinates = geometry.value(QLatin1String("coordinates")).toArray();
    // A name is kept only when its geometry added at least one polygon, so a feature of lines or
    // points lends no name.
    const int before = collected.polygons;
    if (type == QLatin1String("Polygon")) {
        addPolygon(coordinates, collected);
    } else if (type == QLatin1String("MultiPolygon")) {
        for (const QJsonValue polygon : coordinates) {
            addPolygon(polygon.toArray(), collected);
        }
    } else if (type == QLatin1String("GeometryCollection")) {
        for (const QJsonValue part : geometry.value(QLatin1String("geometries")).toArray()) {
            addGeometry(part.toObject(), QString(), collected);
        }
    }
    if (collected.polygons > before && !name.isEmpty() && !collected.names.contains(name)) {
        collected.names << name;
    }
}

void addFeature(const QJsonObject& feature, Collected& collected)
{
    // Missing properties or a missing name give an empty string, which is never collected.
    const QString name = feature.value(QLatin1String("properties"))
                             .toObject()
                             .value(QLatin1String("name"))
                             .toString()
                             .trimmed();
    addGeometry(feature.value(QLatin1String("geometry")).toObject(), name, collected);
}

} // namespace

std::optional<SurveyArea> SurveyArea::fromFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the survey area %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // completeBaseName drops only the last suffix, so "survey.area.geojson" falls back to the name
    // "survey.area".
    const std::optional<SurveyArea> area =
        fromJson(file.readAll(), QFileInfo(path).completeBaseName(), error);
    if (!area) {
        *error = path + QStringLiteral(": ") + *error;
    }
    return area;
}

std::optional<SurveyArea> SurveyArea::fromJson(const QByteArray& json, const QString& fallbackName,
                                               QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        *error = QStringLiteral("not a GeoJSON document (%1)").arg(parseError.errorString());
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    const QString type = root.value(QLatin1String("type")).toString();
    Collected collected;
    if (type == QLatin1String("FeatureCollection")) {
        for (const QJsonValue feature : root.value(QLatin1String("features")).toArray()) {
            addFeature(feature.toObject(), collected);
        }
    } else if (type == QLatin1String("Feature")) {
        addFeature(root, collected);
    } else {
        // Any other type is taken as a bare geometry; an unknown type adds no polygon and ends in
        // the no-polygon error below.
        addGeometry(root, QString(), collected);
    }
    // The fault is checked before the polygon count, so one bad polygon fails a document even when
    // others were measured.
    if (!collected.fault.isEmpty()) {
        *error = collected.fault;
        return std::nullopt;
    }
    if (collected.polygons == 0) {
        *error = QStringLiteral("no Polygon or MultiPolygon to take an area from");
        return std::nullopt;
    }
    SurveyArea area;
    const QString ownName = root.value(QLatin1String("name")).toString().trimmed();
    // With no name of its own and features named "North" and "South", the area is named "North +
    // South".
    area.name = !ownName.isEmpty()           ? ownName
                : !collected.names.isEmpty() ? collected.names.join(QStringLiteral(" + "))
                                             : fallbackName;
    // Square metres to square kilometres: 2,500,000 m² gives 2.5 km².
    area.squareKm = collected.squareMetres / 1e6;
    area.polygons = collected.polygons;
    return area;
}
