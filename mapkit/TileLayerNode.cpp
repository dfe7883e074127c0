/*
 * Builds the tile layer's scene-graph children anew on each show call: the old child nodes go, all
 * textures are discarded when the folder generation or the filter changed, and one texture node is
 * added per placed tile. Textures are kept by tile id in m_textures and ordered by last use in
 * m_recent; the two always change together, and dropUnused trims them after every show.
 */
#include "TileLayerNode.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

TileLayerNode::~TileLayerNode()
{
    qDeleteAll(m_textures);
}

QSGTexture* TileLayerNode::textureOf(const Placed& tile, QQuickWindow* window)
{
    QSGTexture* texture = m_textures.value(tile.id);
    if (!texture) {
        texture = window->createTextureFromImage(TileFilter::apply(tile.image, m_filter));
        m_textures.insert(tile.id, texture);
    }
    // Moving the id to the end keeps m_recent least recently shown first, which dropUnused relies
    // on.
    m_recent.removeOne(tile.id);
    m_recent << tile.id;
    return texture;
}

void TileLayerNode::dropUnused(const QList<Placed>& tiles)
{
    QSet<quint64> shown;
    for (const Placed& tile : tiles) {
        shown.insert(tile.id);
    }
    // Stops at the first tile still in view, since every later id was shown more recently; with
    // more than texturesKept tiles in view the list stays longer than the bound.
    while (m_recent.size() > texturesKept) {
        const quint64 oldest = m_recent.first();
        if (shown.contains(oldest)) {
            break;
        }
        m_recent.removeFirst();
        delete m_textures.take(oldest);
    }
}

void TileLayerNode::show(const QList<Placed>& tiles, QQuickWindow* window, int generation,
                         TileFilter::Kind filter)
{
    while (QSGNode* child = firstChild()) {
        removeChildNode(child);
        delete child; // the texture stays: the node does not own it
    }
    if (generation != m_generation || filter != m_filter) {
        qDeleteAll(m_textures);
        m_textures.clear();
        m_recent.clear();
        m_generation = generation;
        m_filter = filter;
    }
    if (!window) {
        return;
    }
    for (const Placed& tile : tiles) {
        auto* node = new QSGSimpleTextureNode;
        node->setTexture(textureOf(tile, window));
        node->setRect(tile.target);
        node->setSourceRect(tile.part);
        node->setFiltering(QSGTexture::Linear);
        appendChildNode(node);
    }
    dropUnused(tiles);
}
