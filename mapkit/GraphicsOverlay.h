#pragma once

#include "Graphic.h"

#include <QObject>

// An ordered list of graphics drawn together over the map, later ones on top; a map
// draws its overlays in the order they were added, later overlays on top.
class GraphicsOverlay : public QObject
{
    Q_OBJECT

public:
    explicit GraphicsOverlay(QObject* parent = nullptr) : QObject(parent) {}

    qsizetype count() const { return m_graphics.size(); }
    const Graphic& at(qsizetype index) const { return m_graphics.at(index); }
    const QList<Graphic>& graphics() const { return m_graphics; }
    void append(const Graphic& graphic);
    void removeAt(qsizetype index);
    void clear();
    void setGeometry(qsizetype index, const Geometry& geometry);
    void setSymbol(qsizetype index, const Symbol& symbol);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

signals:
    void changed();

private:
    QList<Graphic> m_graphics;
    bool m_visible = true;
};
