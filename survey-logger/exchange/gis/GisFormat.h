#pragma once

#include <optional>
#include <QString>
#include <QStringList>

// The GIS file formats the export writes, each through its GDAL/OGR driver.
class GisFormat
{
public:
    enum class Kind
    {
        GeoPackage,
        Gpx,
        Kml,
        GeoJson,
        FlatGeobuf,
    };

    // A format by the name a user gives (GPKG, GPX, KML, GeoJSON, FlatGeobuf; any case);
    // none for another name.
    static std::optional<GisFormat> named(const QString& name);
    static QStringList names();

    GisFormat() = default;
    explicit GisFormat(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    QString name() const;
    QString driver() const;    // the GDAL driver's short name
    QString extension() const; // with no dot
    // Formats that hold one layer a file: the first layer goes to the file asked for, the
    // others beside it, named after their layer.
    bool oneLayerAFile() const;
    // Whether a feature may go without a geometry (GeoPackage, GeoJSON). GDAL's GPX driver
    // refuses such a feature, its FlatGeobuf driver skips it while reporting success, and a
    // KML placemark without a place shows nowhere: rows without a position are left out of
    // those, and said so.
    bool holdsFeaturesWithoutGeometry() const;
    // GPX holds waypoints and tracks with its own fields only.
    bool isGpx() const { return m_kind == Kind::Gpx; }

private:
    Kind m_kind = Kind::GeoPackage;
};
