#pragma once

#include "exchange/effort/CountIntervals.h"
#include "exchange/effort/EffortLegs.h"
#include "exchange/effort/TrackKey.h"

#include <map>
#include <QList>
#include <QString>

// The samples of a distance-sampling table: the stretches of effort of EffortLegs (the legs
// the count intervals count, joined while they run on one track without a break), each
// with its length, so that the samples add up to the effort of the ESAS positions. A
// sample is told by its transect and the UTC moment of its first fix. A sighting belongs
// to the sample of its track whose time it falls in, or, just before the first fix or
// after the last, to the nearest one within the gap bound: the eyes are on effort a moment
// before the first fix of a leg is logged and after its last.
class DistanceSamples
{
public:
    struct Sample
    {
        TrackKey trackKey;
        qint64 start = 0; // UTC of the first and last fix
        qint64 end = 0;
        double km = 0;
        QString trip;     // of the first fix
        QString beaufort; // at the first fix
        QString label;
    };

    explicit DistanceSamples(qint64 gapSeconds) : m_gapSeconds(gapSeconds) {}

    // A leg as the count intervals count it; trip and beaufort are those of its first fix.
    void addLeg(const CountIntervals::Fix& from, const CountIntervals::Fix& to,
                const TrackKey& trackKey, double km, const QString& trip, const QString& beaufort);
    // The samples, once every leg has come.
    void finish();

    const QList<Sample>& samples() const { return m_samples; }
    // The sample a moment of a track belongs to; -1 when no sample of the track lies within
    // the gap bound of it.
    qsizetype sampleAt(const TrackKey& trackKey, qint64 utc) const;

    // "<transect> <yyyy-MM-ddThh:mm:ssZ>", the start alone without a transect.
    static QString labelOf(const QString& transect, qint64 start);

private:
    struct Start
    {
        QString trip;
        QString beaufort;
    };

    qint64 m_gapSeconds;
    EffortLegs m_legs;
    QList<Start> m_starts; // of the stretches, in their order
    QList<Sample> m_samples;
    std::map<TrackKey, QList<qsizetype>> m_byTrack; // sample indexes, in time order
};
