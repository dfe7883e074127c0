#pragma once

#include "MapItemBase.h"

#include <QVariantList>

// A line through coordinates, drawn in `color`, `lineWidth` pixels wide.
class MapPolyline : public MapItemBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(double lineWidth READ borderWidth WRITE setBorderWidth NOTIFY styleChanged)
    Q_PROPERTY(int pathLength READ pathLength NOTIFY pathChanged)

public:
    explicit MapPolyline(QQuickItem* parent = nullptr);

    QVariantList path() const { return m_path; }
    void setPath(const QVariantList& path);
    int pathLength() const { return static_cast<int>(m_coordinates.size()); }
    Q_INVOKABLE void addCoordinate(const QGeoCoordinate& coordinate);
    // Replaces the path with [longitude, latitude] pairs, in GeoJSON's order.
    Q_INVOKABLE void setLonLatPath(const QVariantList& pairs);
    // Takes the first count coordinates off (a track trimmed to its newest points).
    Q_INVOKABLE void removeFirst(int count);

signals:
    void pathChanged();

protected:
    QList<QPolygonF> rings(const MapView& map) const override;
    bool filled() const override { return false; }

private:
    QVariantList m_path;
    QList<QGeoCoordinate> m_coordinates;
};
