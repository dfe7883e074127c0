#pragma once

#include "TrackKey.h"
#include "TrackLines.h"

#include <QList>
#include <QString>

// The legs counted as effort, joined into stretches: consecutive legs of one track (width
// and transect) that share a fix make one stretch, its length the sum of theirs, so the
// stretches add up to the effort the count intervals hold.
class EffortLegs
{
public:
    struct Stretch
    {
        QString transect;
        QString width; // metres, as stored
        TrackLines::Part vertices;
        double km = 0;
    };

    void addLeg(const TrackLines::Vertex& from, const TrackLines::Vertex& to,
                const TrackKey& trackKey, double km);
    const QList<Stretch>& stretches() const { return m_stretches; }
    double totalKm() const;
    void clear() { m_stretches.clear(); }

private:
    QList<Stretch> m_stretches;
    TrackKey m_lastKey;
};
