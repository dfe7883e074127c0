/*
 * Joins counted legs into stretches as they arrive and sums their lengths.
 */
#include "EffortLegs.h"

void EffortLegs::addLeg(const TrackLines::Vertex& from, const TrackLines::Vertex& to,
                        const TrackKey& trackKey, double km)
{
    // A leg extends the last stretch only when its track matches and it starts at that stretch's
    // last vertex moment; otherwise it opens a stretch seeded with its start fix.
    const bool continues = !m_stretches.isEmpty() && m_lastKey == trackKey &&
                           m_stretches.last().vertices.last().utc == from.utc;
    if (!continues) {
        m_stretches.append(Stretch{trackKey.transect, trackKey.width, {from}, 0});
    }
    Stretch& stretch = m_stretches.last();
    stretch.vertices.append(to);
    stretch.km += km;
    m_lastKey = trackKey;
}

double EffortLegs::totalKm() const
{
    double total = 0;
    for (const Stretch& stretch : m_stretches) {
        total += stretch.km;
    }
    return total;
}
