/*
 * Turns the legs handed to addLeg into samples. EffortLegs joins the legs into stretches, and
 * addLeg keeps the trip and beaufort of each stretch's first leg beside it. finish then builds one
 * sample per stretch and lists, for each track, the indexes of its samples. sampleAt finds a
 * moment's sample with a binary search over those indexes, so finish must run after the last leg
 * and before any sampleAt.
 */
#include "DistanceSamples.h"

#include <algorithm>
#include <QDateTime>

void DistanceSamples::addLeg(const CountIntervals::Fix& from, const CountIntervals::Fix& to,
                             const TrackKey& trackKey, double km, const QString& trip,
                             const QString& beaufort)
{
    m_legs.addLeg({from.utc, from.latitude, from.longitude}, {to.utc, to.latitude, to.longitude},
                  trackKey, km);
    // A leg that opens a new stretch makes stretches one longer than m_starts. A leg joined onto
    // the last stretch leaves the count as it is, so the trip and beaufort kept are always those
    // of the stretch's first leg.
    if (m_legs.stretches().size() > m_starts.size()) {
        m_starts.append({trip, beaufort});
    }
}

void DistanceSamples::finish()
{
    m_samples.clear();
    m_byTrack.clear();
    const QList<EffortLegs::Stretch>& stretches = m_legs.stretches();
    for (qsizetype i = 0; i < stretches.size(); ++i) {
        const EffortLegs::Stretch& stretch = stretches.at(i);
        Sample sample;
        sample.trackKey = {stretch.width, stretch.transect};
        sample.start = stretch.vertices.first().utc;
        sample.end = stretch.vertices.last().utc;
        sample.km = stretch.km;
        sample.trip = m_starts.value(i).trip;
        sample.beaufort = m_starts.value(i).beaufort;
        sample.label = labelOf(stretch.transect, sample.start);
        // Indexes are appended in stretch order; the binary search in sampleAt relies on each
        // track's indexes being ordered by end time.
        m_byTrack[sample.trackKey].append(m_samples.size());
        m_samples.append(sample);
    }
}

qsizetype DistanceSamples::sampleAt(const TrackKey& trackKey, qint64 utc) const
{
    const auto track = m_byTrack.find(trackKey);
    if (track == m_byTrack.end()) {
        return -1;
    }
    const QList<qsizetype>& indexes = track->second;
    // The first sample of the track that does not end before the moment's reach; the one
    // after it may lie within reach too.
    const auto first = std::lower_bound(
        indexes.begin(), indexes.end(), utc - m_gapSeconds,
        [this](qsizetype index, qint64 moment) { return m_samples.at(index).end < moment; });
    // Only two samples are weighed: the first that ends no earlier than utc minus the gap, and the
    // one after it. Example with gap 60, samples [100,200] and [230,400], and utc 215: the first
    // sample ends at 200, which is not before 155, and is 15 apart; the second starts at 230 and
    // is also 15 apart.
    qsizetype best = -1;
    qint64 bestApart = 0;
    for (auto it = first; it != indexes.end() && it - first < 2; ++it) {
        const Sample& sample = m_samples.at(*it);
        const qint64 apart = utc < sample.start ? sample.start - utc
                             : utc > sample.end ? utc - sample.end
                                                : 0;
        // The strict < keeps the earlier sample on a tie, so in the example above the moment goes
        // to [100,200].
        if (apart <= m_gapSeconds && (best < 0 || apart < bestApart)) {
            best = *it;
            bestApart = apart;
        }
    }
    return best;
}

QString DistanceSamples::labelOf(const QString& transect, qint64 start)
{
    const QString moment = QDateTime::fromSecsSinceEpoch(start, Qt::UTC)
                               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
    return transect.isEmpty() ? moment : transect + QLatin1Char(' ') + moment;
}
