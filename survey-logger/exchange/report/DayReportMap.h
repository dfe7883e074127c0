#pragma once

#include "DayReportData.h"

#include <MapPicture.h>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QVariantList>

class TileSource;

// The day report's map: the basemap fitted to the day's track and sightings, the survey
// areas, the track coloured by effort and the sightings as dots sized by their count; as
// a picture, and as SVG with the picture embedded and a scale bar and north arrow over it.
class DayReportMap
{
public:
    // A survey area: a closed ring, an open line, or a single point; x longitude, y latitude.
    struct Area
    {
        bool closed = false;
        QList<QPointF> places;
    };

    static const QColor onEffortColour;
    static const QColor offEffortColour;
    static const QColor sightingColour;
    static const QColor areaColour;
    static const QColor seaColour;

    // The areas of the map's GeoJSON items (as GeoJsonParser makes them).
    static QList<Area> areasOf(const QVariantList& geoJsonItems);

    DayReportMap(const TileSource& source, QList<Area> areas);

    MapPicture draw(const DayReportData& data, QSize size) const;
    // The picture as an SVG element of its size, the image as an embedded PNG.
    static QString svgOf(const MapPicture& picture);
    // The dot's radius in pixels of a sighting of count individuals.
    static double dotRadius(qint64 count);

private:
    // middle: the longitude the map is centred on; each area is drawn nearest it.
    void drawAreas(MapPicture& picture, double middle) const;

    const TileSource& m_source;
    QList<Area> m_areas;
};
