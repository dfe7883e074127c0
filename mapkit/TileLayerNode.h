#pragma once

#include "TileFilter.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSGNode>
#include <QSGTransformNode>

class QQuickWindow;
class QSGTexture;

// The scene-graph node of the map's tiles: one textured rectangle per shown tile, under a
// transform node (an identity one: a plain container node whose children change every
// frame lost the item's own transform on this Qt). It owns the textures, made once per tile image
// and kept while the tile stays in view (and for a bounded number of tiles after), so panning
// reuses them.
class TileLayerNode : public QSGTransformNode
{
public:
    struct Placed
    {
        quint64 id;    // the tile the image is of
        QImage image;  // its decoded image
        QRectF target; // where it goes, in item pixels
        QRectF part;   // the part of the image drawn there
    };

    static constexpr int texturesKept = 192;

    ~TileLayerNode() override;
    // Shows exactly these tiles, through the filter; generation changes with the folder
    // shown. A change of filter makes the textures again.
    void show(const QList<Placed>& tiles, QQuickWindow* window, int generation,
              TileFilter::Kind filter = TileFilter::Kind::Plain);

private:
    QSGTexture* textureOf(const Placed& tile, QQuickWindow* window);
    void dropUnused(const QList<Placed>& tiles);

    QHash<quint64, QSGTexture*> m_textures;
    QList<quint64> m_recent; // least recently shown first
    int m_generation = -1;
    TileFilter::Kind m_filter = TileFilter::Kind::Plain;
};
