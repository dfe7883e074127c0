#pragma once

#include "MapItemBase.h"

#include <QVariantList>

// A filled area: an outer ring of coordinates and any number of holes.
class MapPolygon : public MapItemBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QVariantList holes READ holes WRITE setHoles NOTIFY pathChanged)

public:
    using MapItemBase::MapItemBase;

    QVariantList path() const { return m_path; }
    void setPath(const QVariantList& path);
    // Each hole is a list of coordinates.
    QVariantList holes() const { return m_holes; }
    void setHoles(const QVariantList& holes);

signals:
    void pathChanged();

protected:
    QList<QPolygonF> rings(const MapView& map) const override;

private:
    QVariantList m_path;
    QVariantList m_holes;
};
