#include "WorldTileRenderer.h"

#include "WebMercator.h"

#include <cmath>
#include <QPainter>
#include <QPainterPath>

namespace {

// The ring with longitudes made continuous: a step of more than half the world is a
// crossing of the antimeridian, so the points after it are moved by a whole turn. A
// ring around a pole (Antarctica) then ends a turn away from its start; it is closed
// along the pole.
QPolygonF continuousRing(const QPolygonF& ring)
{
    QPolygonF result;
    double shift = 0;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        if (i > 0) {
            const double step = ring.at(i).x() - ring.at(i - 1).x();
            shift += step > 180 ? -360 : step < -180 ? 360 : 0;
        }
        result << QPointF(ring.at(i).x() + shift, ring.at(i).y());
    }
    if (!result.isEmpty() && std::abs(result.last().x() - result.first().x()) > 180) {
        double latitudes = 0;
        for (const QPointF& point : result) {
            latitudes += point.y();
        }
        const double pole = latitudes < 0 ? -90.0 : 90.0;
        result << QPointF(result.last().x(), pole) << QPointF(result.first().x(), pole);
    }
    return result;
}

} // namespace

WorldTileRenderer::WorldTileRenderer(QList<LandPolygons::Polygon> land) : m_land(std::move(land)) {}

QPointF WorldTileRenderer::project(double longitude, double latitude, int z)
{
    return WebMercator::project(latitude, longitude, z);
}

QImage WorldTileRenderer::render(int z, int x, int y) const
{
    QImage tile(tileSize, tileSize, QImage::Format_RGB32);
    tile.fill(sea());
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-x * tileSize, -y * tileSize);
    const double worldWidth = tileSize * std::ldexp(1.0, z);
    for (const LandPolygons::Polygon& polygon : m_land) {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill); // holes (lakes) stay open
        for (const QPolygonF& ring : polygon) {
            QPolygonF projected;
            for (const QPointF& position : continuousRing(ring)) {
                projected << project(position.x(), position.y(), z);
            }
            path.addPolygon(projected);
            path.closeSubpath();
        }
        // Land moved past either edge of the world comes in from the other edge.
        for (const double offset : {-worldWidth, 0.0, worldWidth}) {
            painter.fillPath(path.translated(offset, 0), land());
        }
    }
    return tile;
}
