#pragma once

#include "MapItemBase.h"

// Covers everything outside a latitude/longitude box (the area a tile folder holds),
// so that only the box shows through. An empty box (minimum above maximum) covers all.
class MapExtentMask : public MapItemBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double minLat MEMBER m_minLat WRITE setMinLat NOTIFY extentChanged)
    Q_PROPERTY(double maxLat MEMBER m_maxLat WRITE setMaxLat NOTIFY extentChanged)
    Q_PROPERTY(double minLon MEMBER m_minLon WRITE setMinLon NOTIFY extentChanged)
    Q_PROPERTY(double maxLon MEMBER m_maxLon WRITE setMaxLon NOTIFY extentChanged)

public:
    using MapItemBase::MapItemBase;

    void setMinLat(double value) { setEdge(m_minLat, value); }
    void setMaxLat(double value) { setEdge(m_maxLat, value); }
    void setMinLon(double value) { setEdge(m_minLon, value); }
    void setMaxLon(double value) { setEdge(m_maxLon, value); }

signals:
    void extentChanged();

protected:
    QList<QPolygonF> rings(const MapView& map) const override;

private:
    void setEdge(double& edge, double value);

    double m_minLat = 90;
    double m_maxLat = -90;
    double m_minLon = 180;
    double m_maxLon = -180;
};
