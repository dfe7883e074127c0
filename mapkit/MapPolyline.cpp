/*
 * Keeps a line's path in two forms: m_path as QML gave it, and m_coordinates with only its valid
 * points, which pathLength counts and rings projects into one open polygon. Every edit re-places
 * the item.
 */
#include "MapPolyline.h"

#include "MapView.h"

MapPolyline::MapPolyline(QQuickItem* parent) : MapItemBase(parent)
{
    // A positive width is needed, because the base class strokes only when the border width is
    // above zero.
    setBorderWidth(1);
}

void MapPolyline::setPath(const QVariantList& path)
{
    m_path = path;
    m_coordinates.clear();
    // Only valid points enter m_coordinates; m_path keeps the list exactly as given.
    for (const QVariant& point : path) {
        const QGeoCoordinate coordinate = point.value<QGeoCoordinate>();
        if (coordinate.isValid()) {
            m_coordinates << coordinate;
        }
    }
    emit pathChanged();
    geometryDataChanged();
}

void MapPolyline::addCoordinate(const QGeoCoordinate& coordinate)
{
    if (!coordinate.isValid()) {
        return;
    }
    m_coordinates << coordinate;
    m_path << QVariant::fromValue(coordinate);
    emit pathChanged();
    geometryDataChanged();
}

void MapPolyline::setLonLatPath(const QVariantList& pairs)
{
    QVariantList path;
    for (const QVariant& pair : pairs) {
        const QVariantList values = pair.toList();
        if (values.size() >= 2) {
            path << QVariant::fromValue(
                QGeoCoordinate(values.at(1).toDouble(), values.at(0).toDouble()));
        }
    }
    setPath(path);
}

void MapPolyline::removeFirst(int count)
{
    // Clamped: a negative count removes nothing, and a count past the end removes every point.
    const int taken = std::clamp(count, 0, static_cast<int>(m_coordinates.size()));
    m_coordinates.remove(0, taken);
    m_path.remove(0, taken);
    emit pathChanged();
    geometryDataChanged();
}

QList<QPolygonF> MapPolyline::rings(const MapView& map) const
{
    QPolygonF line;
    line.reserve(m_coordinates.size());
    for (const QGeoCoordinate& point : m_coordinates) {
        line << map.fromCoordinate(point);
    }
    return line.isEmpty() ? QList<QPolygonF>() : QList<QPolygonF>{line};
}
