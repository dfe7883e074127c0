#pragma once

#include <QByteArray>
#include <QList>
#include <QPolygonF>
#include <QString>

// The land of a GeoJSON file (a FeatureCollection, a Feature or a bare geometry): every
// Polygon and MultiPolygon, each polygon as its rings (the outer one first, then its
// holes), in degrees of longitude (x) and latitude (y). Other geometry types are left out.
class LandPolygons
{
public:
    using Polygon = QList<QPolygonF>;

    // Empty with *error set when the text is not GeoJSON.
    static QList<Polygon> read(const QByteArray& json, QString* error);
};
