#pragma once

#include <optional>
#include <QString>

// A survey area from a GeoJSON file (the map's survey-area outlines): its name and the
// area of its polygons on the WGS 84 ellipsoid. Every Polygon and MultiPolygon of the
// file counts, each ring's area taken along geodesics and the holes subtracted; lines and
// points are no area and are passed over. The name is the collection's "name" member,
// else the polygons' "name" properties, else the file's base name.
class SurveyArea
{
public:
    QString name;
    double squareKm = 0;
    int polygons = 0;

    // The area of a GeoJSON file; none, with the reason, when the file cannot be read, is no
    // GeoJSON or holds no polygon with usable coordinates.
    static std::optional<SurveyArea> fromFile(const QString& path, QString* error);
    // As fromFile(), of a GeoJSON text; fallbackName names an area whose text names none.
    static std::optional<SurveyArea> fromJson(const QByteArray& json, const QString& fallbackName,
                                              QString* error);
};
