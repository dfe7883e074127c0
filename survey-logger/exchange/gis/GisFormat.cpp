/*
 * One table maps each format to the name a user types, its GDAL driver's short name and its file
 * extension. Every lookup walks that table; only the two capability tests compare kinds directly.
 */
#include "GisFormat.h"

namespace {

struct Entry
{
    GisFormat::Kind kind;
    const char* name;
    const char* driver;
    const char* extension;
};

constexpr Entry entries[] = {
    {GisFormat::Kind::GeoPackage, "GPKG", "GPKG", "gpkg"},
    {GisFormat::Kind::Gpx, "GPX", "GPX", "gpx"},
    {GisFormat::Kind::Kml, "KML", "KML", "kml"},
    {GisFormat::Kind::GeoJson, "GeoJSON", "GeoJSON", "geojson"},
    {GisFormat::Kind::FlatGeobuf, "FlatGeobuf", "FlatGeobuf", "fgb"},
};

const Entry& entryOf(GisFormat::Kind kind)
{
    // A kind missing from the table falls back to the first entry, GeoPackage.
    for (const Entry& entry : entries) {
        if (entry.kind == kind) {
            return entry;
        }
    }
    return entries[0];
}

} // namespace

std::optional<GisFormat> GisFormat::named(const QString& name)
{
    for (const Entry& entry : entries) {
        // Only the user-facing name is matched, ignoring case, so "geojson" and "GEOJSON" both
        // give GeoJson.
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            return GisFormat(entry.kind);
        }
    }
    return std::nullopt;
}

QStringList GisFormat::names()
{
    QStringList all;
    for (const Entry& entry : entries) {
        all << QString::fromLatin1(entry.name);
    }
    return all;
}

QString GisFormat::name() const
{
    return QString::fromLatin1(entryOf(m_kind).name);
}

QString GisFormat::driver() const
{
    return QString::fromLatin1(entryOf(m_kind).driver);
}

QString GisFormat::extension() const
{
    return QString::fromLatin1(entryOf(m_kind).extension);
}

bool GisFormat::holdsFeaturesWithoutGeometry() const
{
    return m_kind == Kind::GeoPackage || m_kind == Kind::GeoJson;
}

bool GisFormat::oneLayerAFile() const
{
    return m_kind == Kind::GeoJson || m_kind == Kind::FlatGeobuf;
}
