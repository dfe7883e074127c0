/*
 * Every change to the list or the visibility emits changed, which drawing layers follow. clear and
 * setVisible stay silent when nothing changes.
 */
#include "GraphicsOverlay.h"

void GraphicsOverlay::append(const Graphic& graphic)
{
    m_graphics.append(graphic);
    emit changed();
}

// The index must lie within the list.
void GraphicsOverlay::removeAt(qsizetype index)
{
    m_graphics.removeAt(index);
    emit changed();
}

void GraphicsOverlay::clear()
{
    if (m_graphics.isEmpty()) {
        return;
    }
    m_graphics.clear();
    emit changed();
}

void GraphicsOverlay::setGeometry(qsizetype index, const Geometry& geometry)
{
    m_graphics[index].geometry = geometry;
    emit changed();
}

void GraphicsOverlay::setSymbol(qsizetype index, const Symbol& symbol)
{
    m_graphics[index].symbol = symbol;
    emit changed();
}

void GraphicsOverlay::setVisible(bool visible)
{
    if (m_visible != visible) {
        m_visible = visible;
        emit changed();
    }
}
