#pragma once

#include "MapItemBase.h"

// A circle on the ground: a centre and a radius in metres, drawn as the points at that
// distance from the centre in every direction (so it is round on the ground, not on
// the screen, far from the equator).
class MapCircle : public MapItemBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    static constexpr int outlinePoints = 90;

    using MapItemBase::MapItemBase;

    QGeoCoordinate center() const { return m_center; }
    void setCenter(const QGeoCoordinate& center);
    double radius() const { return m_radius; }
    void setRadius(double metres);

    // The outline's coordinates.
    QList<QGeoCoordinate> outline() const;

signals:
    void centerChanged();
    void radiusChanged();

protected:
    QList<QPolygonF> rings(const MapView& map) const override;

private:
    QGeoCoordinate m_center;
    double m_radius = 0;
};
