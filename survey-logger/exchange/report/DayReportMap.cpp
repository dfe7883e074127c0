#include "DayReportMap.h"

#include "exchange/effort/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <QBuffer>
#include <QGeoCoordinate>
#include <QPen>
#include <TileSource.h>

namespace {

constexpr int margin = 36;
constexpr double deepestZoom = 15;

// Every place the day has: the track's vertices and the sightings' places.
QList<QPointF> dayPlacesOf(const DayReportData& data)
{
    QList<QPointF> places;
    for (const TrackLines::Line& line : data.track) {
        for (const TrackLines::Part& part : line.parts) {
            for (const TrackLines::Vertex& vertex : part) {
                places << QPointF(vertex.longitude, vertex.latitude);
            }
        }
    }
    for (const DayReportData::Sighting& sighting : data.sightings) {
        if (sighting.place) {
            places << *sighting.place;
        }
    }
    return places;
}

// The region the map is fitted to: the places' latitudes, and the shortest stretch of
// longitude that holds them all. The widest gap between neighbouring longitudes (round the
// back of the world too) is where the day was not: a track across 180 degrees spans the
// little either side of it, not the world between. Its west edge is in (-180, 180], its
// east edge beyond 180 where it crosses.
QRectF boundsOf(const QList<QPointF>& places)
{
    if (places.isEmpty()) {
        return QRectF(QPointF(-180, 70), QPointF(180, -60)); // nothing placed: the world
    }
    QList<double> longitudes;
    longitudes.reserve(places.size());
    double south = 90, north = -90;
    for (const QPointF& place : places) {
        longitudes << Geodesy::normalisedLongitude(place.x());
        south = std::min(south, place.y());
        north = std::max(north, place.y());
    }
    std::sort(longitudes.begin(), longitudes.end());
    double widestGap = longitudes.first() + 360 - longitudes.last();
    qsizetype after = 0; // the first longitude after the widest gap
    for (qsizetype i = 1; i < longitudes.size(); ++i) {
        if (longitudes.at(i) - longitudes.at(i - 1) > widestGap) {
            widestGap = longitudes.at(i) - longitudes.at(i - 1);
            after = i;
        }
    }
    const double west = longitudes.at(after);
    const double east = after == 0 ? longitudes.last() : longitudes.at(after - 1) + 360;
    return QRectF(QPointF(west, north), QPointF(east, south));
}

// A longitude moved by whole turns to lie within half a turn of the middle of the map.
double nearMiddle(double longitude, double middle)
{
    return longitude + 360 * std::round((middle - longitude) / 360);
}

QList<QPointF> placesOf(const TrackLines::Part& part, double middle)
{
    QList<QPointF> places;
    places.reserve(part.size());
    for (const TrackLines::Vertex& vertex : part) {
        places << QPointF(nearMiddle(vertex.longitude, middle), vertex.latitude);
    }
    return places;
}

// An area moved whole by the turns that bring the middle of its longitudes nearest the map's.
QList<QPointF> placesOf(const DayReportMap::Area& area, double middle)
{
    double west = 180, east = -180;
    for (const QPointF& place : area.places) {
        west = std::min(west, place.x());
        east = std::max(east, place.x());
    }
    const double shift = nearMiddle((west + east) / 2, middle) - (west + east) / 2;
    QList<QPointF> places = area.places;
    for (QPointF& place : places) {
        place.rx() += shift;
    }
    return places;
}

// A round distance in metres that takes at most maxPixels on the picture.
double scaleBarMetres(double metresPerPixel, double maxPixels)
{
    const double most = metresPerPixel * maxPixels;
    const double power = std::pow(10.0, std::floor(std::log10(most)));
    for (const double step : {5.0, 2.0, 1.0}) {
        if (step * power <= most) {
            return step * power;
        }
    }
    return power;
}

QString distanceText(double metres)
{
    return metres >= 1000 ? QStringLiteral("%1 km").arg(metres / 1000)
                          : QStringLiteral("%1 m").arg(metres);
}

} // namespace

const QColor DayReportMap::onEffortColour(0x1a, 0x96, 0x41);
const QColor DayReportMap::offEffortColour(0x55, 0x55, 0x55);
const QColor DayReportMap::sightingColour(0xe6, 0x55, 0x0d);
const QColor DayReportMap::areaColour(0x6a, 0x3d, 0x9a);
const QColor DayReportMap::seaColour(0xb5, 0xd0, 0xe6);

QList<DayReportMap::Area> DayReportMap::areasOf(const QVariantList& geoJsonItems)
{
    QList<Area> areas;
    for (const QVariant& item : geoJsonItems) {
        const QVariantMap map = item.toMap();
        Area area;
        area.closed = map.value(QStringLiteral("type")).toString() == QLatin1String("Polygon");
        const QVariantList coordinates =
            map.value(QStringLiteral("geometryData")).toMap().value(QStringLiteral("arr")).toList();
        for (const QVariant& coordinate : coordinates) {
            const QGeoCoordinate place = coordinate.value<QGeoCoordinate>();
            area.places << QPointF(place.longitude(), place.latitude());
        }
        if (!area.places.isEmpty()) {
            areas << area;
        }
    }
    return areas;
}

DayReportMap::DayReportMap(const TileSource& source, QList<Area> areas)
    : m_source(source), m_areas(std::move(areas))
{
}

double DayReportMap::dotRadius(qint64 count)
{
    return std::min(10.0, 2.0 + 1.2 * std::sqrt(double(std::max<qint64>(1, count))));
}

void DayReportMap::drawAreas(MapPicture& picture, double middle) const
{
    QColor fill = areaColour;
    fill.setAlpha(40);
    const QPen pen(areaColour, 2);
    for (const Area& area : m_areas) {
        const QList<QPointF> places = placesOf(area, middle);
        if (places.size() == 1) {
            picture.drawDot(places.first(), 4, pen, fill);
        } else if (area.closed) {
            picture.drawArea(places, pen, fill);
        } else {
            picture.drawLine(places, pen);
        }
    }
}

MapPicture DayReportMap::draw(const DayReportData& data, QSize size) const
{
    MapPicture picture(size);
    const QRectF bounds = boundsOf(dayPlacesOf(data));
    // Every place is drawn at its longitude nearest the middle of the map: a track across
    // 180 degrees shows as one line there, not at the two edges of the world.
    const double middle = bounds.center().x();
    picture.fitTo(bounds, margin, deepestZoom);
    picture.drawTiles(m_source, seaColour);
    drawAreas(picture, middle);
    QColor fill = sightingColour;
    // See-through, under the track: a busy day's sightings still let the track show.
    fill.setAlpha(130);
    const QPen outline(QColor(0x7f, 0x2a, 0x04, 160), 0.8);
    for (const DayReportData::Sighting& sighting : data.sightings) {
        if (sighting.place) {
            const QPointF place(nearMiddle(sighting.place->x(), middle), sighting.place->y());
            picture.drawDot(place, dotRadius(sighting.count), outline, fill);
        }
    }
    QPen off(offEffortColour, 2, Qt::DashLine);
    const QPen on(onEffortColour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Off effort first, so that effort lies on top where the two meet.
    for (const bool effort : {false, true}) {
        for (const TrackLines::Line& line : data.track) {
            if (line.onEffort != effort) {
                continue;
            }
            for (const TrackLines::Part& part : line.parts) {
                picture.drawLine(placesOf(part, middle), effort ? on : off);
            }
        }
    }
    return picture;
}

QString DayReportMap::svgOf(const MapPicture& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.image().save(&buffer, "PNG");
    const int w = picture.size().width();
    const int h = picture.size().height();
    const double metres = scaleBarMetres(picture.metresPerPixel(), w / 4.0);
    const double barPixels = metres / picture.metresPerPixel();
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                 "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 %1 "
                                 "%2\" width=\"%1\" height=\"%2\" font-family=\"sans-serif\" "
                                 "role=\"img\" class=\"map\">")
                      .arg(w)
                      .arg(h);
    svg += QStringLiteral("<image width=\"%1\" height=\"%2\" xlink:href=\"data:image/png;base64,")
               .arg(w)
               .arg(h) +
           QString::fromLatin1(png.toBase64()) + QStringLiteral("\"/>");
    // Scale bar, bottom left; drawn large: the picture is shown at about half its size.
    const double x = 20, y = h - 20;
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"44\" fill=\"white\" "
                          "fill-opacity=\"0.85\"/>")
               .arg(x - 10)
               .arg(y - 32)
               .arg(barPixels + 20, 0, 'f', 1);
    svg += QStringLiteral("<path d=\"M%1 %2 v8 h%3 v-8\" fill=\"none\" stroke=\"black\" "
                          "stroke-width=\"3\"/>")
               .arg(x)
               .arg(y - 4)
               .arg(barPixels, 0, 'f', 1);
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"20\" text-anchor=\"middle\">%3"
                          "</text>")
               .arg(x + barPixels / 2, 0, 'f', 1)
               .arg(y - 10)
               .arg(distanceText(metres));
    // North arrow, top right.
    svg += QStringLiteral("<g transform=\"translate(%1 16)\"><rect x=\"-20\" y=\"-6\" "
                          "width=\"40\" height=\"72\" fill=\"white\" fill-opacity=\"0.85\"/>"
                          "<path d=\"M0 24 L-12 60 L0 51 L12 60 Z\" fill=\"black\"/>"
                          "<text x=\"0\" y=\"19\" font-size=\"22\" font-weight=\"bold\" "
                          "text-anchor=\"middle\">N</text></g>")
               .arg(w - 40);
    return svg + QStringLiteral("</svg>");
}
