#include "CountIntervals.h"

#include "Geodesy.h"

#include <cmath>

namespace {

constexpr qint64 secondsPerDay = 86400;

// The start of the UTC day that holds a moment (floored for moments before 1970 too).
qint64 midnightBefore(qint64 utc)
{
    return utc - ((utc % secondsPerDay) + secondsPerDay) % secondsPerDay;
}

// How far a fix lies in time from a bin's stretch; 0 inside it.
qint64 secondsFrom(const CountIntervals::Bin& bin, const CountIntervals::Fix& fix)
{
    return fix.utc < bin.start ? bin.start - fix.utc : std::max<qint64>(0, fix.utc - bin.end);
}

CountIntervals::Fix fixOf(const SurveyRow& row)
{
    return {*row.utc, row.latitude, row.longitude};
}

CountIntervals::Conditions conditionsOf(const SurveyRow& row)
{
    return {row.beaufort, row.portCondition, row.starboardCondition};
}

} // namespace

CountIntervals::CountIntervals(qint64 binSeconds, qint64 gapSeconds)
    : m_binSeconds(std::max<qint64>(1, binSeconds)), m_gapBound(gapSeconds)
{
}

double CountIntervals::normalisedLongitude(double longitude)
{
    return Geodesy::normalisedLongitude(longitude);
}

CountIntervals::Fix CountIntervals::interpolate(const Fix& from, const Fix& to, qint64 at)
{
    const qint64 span = to.utc - from.utc;
    const double f = span > 0 ? double(at - from.utc) / double(span) : 0;
    const double dLon = normalisedLongitude(to.longitude - from.longitude);
    return {at, from.latitude + f * (to.latitude - from.latitude),
            normalisedLongitude(from.longitude + f * dLon)};
}

QString CountIntervals::labelOf(const SurveyRow& row)
{
    const QString kind = row.isFix() ? QStringLiteral("track point ") : QString();
    return row.record.isEmpty()
               ? kind + QStringLiteral("without a record number (%1 %2)").arg(row.date, row.time)
               : kind + QStringLiteral("record %1 (%2 %3)").arg(row.record, row.date, row.time);
}

double CountIntervals::kmBetween(const Fix& a, const Fix& b)
{
    return Geodesy::metresBetween({a.latitude, a.longitude}, {b.latitude, b.longitude}) / 1000;
}

bool CountIntervals::endsEffort(const SurveyRow& row)
{
    return !row.onTransect && (!row.isObservation() || row.bin != QLatin1String("OFF-TX"));
}

CountIntervals::Bin& CountIntervals::binAt(qint64 utc, const TrackKey& trackKey)
{
    // Consecutive rows mostly fall in the same bin.
    if (m_lastBin != nullptr && m_lastBin->start <= utc && utc < m_lastBin->end &&
        m_lastBin->trackKey == trackKey) {
        return *m_lastBin;
    }
    m_lastBin = &binFor(utc, trackKey);
    return *m_lastBin;
}

CountIntervals::Bin& CountIntervals::binFor(qint64 utc, const TrackKey& trackKey)
{
    const qint64 midnight = midnightBefore(utc);
    const qint64 start = midnight + (utc - midnight) / m_binSeconds * m_binSeconds;
    Bin& bin = m_bins[{start, trackKey}];
    if (bin.end == 0) {
        bin.start = start;
        bin.end = std::min(start + m_binSeconds, midnight + secondsPerDay);
        bin.trackKey = trackKey;
    }
    return bin;
}

void CountIntervals::takeConditions(Bin& bin, const Conditions& conditions, bool fromFix)
{
    if (bin.conditionsFromFix || (bin.hasConditions && !fromFix)) {
        return; // the first fix's, or else the first that came
    }
    bin.conditions = conditions;
    bin.conditionsFromFix = fromFix;
    bin.hasConditions = true;
}

void CountIntervals::addFix(const SurveyRow& row)
{
    const Fix fix = fixOf(row);
    const TrackKey trackKey = row.trackKey();
    if (m_lastFix && m_lastFix->trackKey == trackKey) {
        const qint64 apart = fix.utc - m_lastFix->fix.utc;
        if (apart > m_gapBound) {
            ++m_gaps;
            m_gapTotal += apart;
            m_longestGap = std::max(m_longestGap, apart);
        } else if (apart > 0) {
            addLeg(*m_lastFix, fix);
        }
    }
    // A fix of another transect or width starts a new track: the leg to it is on neither.
    m_lastFix = LastFix{fix, trackKey, conditionsOf(row)};
    Bin& bin = binAt(fix.utc, trackKey);
    if (!bin.first) {
        bin.first = fix;
    }
    bin.last = fix;
    if (bin.firstRow.isEmpty()) {
        bin.firstRow = labelOf(row);
    }
    bin.observers = std::max(bin.observers, row.observers());
    takeConditions(bin, m_lastFix->conditions, true);
}

void CountIntervals::addObservation(const SurveyRow& row, qsizetype index)
{
    Bin& bin = binAt(*row.utc, row.trackKey());
    bin.observers = std::max(bin.observers, row.observers());
    takeConditions(bin, conditionsOf(row), false);
    bin.observations.append(index);
    if (bin.firstRow.isEmpty()) {
        bin.firstRow = labelOf(row);
    }
}

void CountIntervals::addLeg(const LastFix& from, const Fix& to)
{
    const double km = kmBetween(from.fix, to);
    const double span = double(to.utc - from.fix.utc);
    if (m_legSink) {
        m_legSink(from.fix, to, from.trackKey, km);
    }
    for (qint64 t = from.fix.utc; t < to.utc;) {
        Bin& bin = binAt(t, from.trackKey);
        const qint64 pieceEnd = std::min(bin.end, to.utc);
        bin.distanceKm += km * double(pieceEnd - t) / span;
        if (from.fix.utc <= bin.middle() && bin.middle() <= to.utc) {
            bin.atMiddle = interpolate(from.fix, to, bin.middle());
        }
        takeConditions(bin, from.conditions, false);
        t = pieceEnd;
    }
}

void CountIntervals::finishBefore(qint64 utc, const Finished& finished)
{
    // A later row adds no leg before utc - the gap bound, no observation before utc, and
    // the fixes within the gap bound after a bin's end have all come.
    while (!m_bins.empty() && m_bins.begin()->second.end + m_gapBound < utc) {
        finishFirst(finished);
    }
}

void CountIntervals::finishAll(const Finished& finished)
{
    while (!m_bins.empty()) {
        finishFirst(finished);
    }
}

void CountIntervals::finishFirst(const Finished& finished)
{
    const Bins::iterator first = m_bins.begin();
    place(first->second, first);
    finished(first->second);
    if (m_lastBin == &first->second) {
        m_lastBin = nullptr;
    }
    m_bins.erase(first);
}

// The track at the bin's middle; else the bin's own fix nearest it; else, for a bin without
// fixes (observations in a GPS outage, say), the nearest fix of its track within the gap
// bound: the last fix of the bins let go before it, or the first of a bin after it.
void CountIntervals::place(Bin& bin, Bins::iterator at)
{
    if (bin.atMiddle) {
        bin.position = bin.atMiddle;
    } else if (bin.first) {
        const qint64 m = bin.middle();
        bin.position =
            std::abs(bin.first->utc - m) <= std::abs(bin.last->utc - m) ? bin.first : bin.last;
    } else {
        std::optional<Fix> before;
        if (const auto found = m_lastFinishedFix.find(bin.trackKey);
            found != m_lastFinishedFix.end()) {
            before = found->second;
        }
        std::optional<Fix> after;
        for (auto later = std::next(at);
             later != m_bins.end() && later->second.start <= bin.end + m_gapBound; ++later) {
            if (later->second.trackKey == bin.trackKey && later->second.first) {
                after = later->second.first;
                break;
            }
        }
        for (const std::optional<Fix>& candidate : {before, after}) {
            if (candidate && secondsFrom(bin, *candidate) <= m_gapBound &&
                (!bin.position || secondsFrom(bin, *candidate) < secondsFrom(bin, *bin.position))) {
                bin.position = candidate;
            }
        }
    }
    if (bin.last) {
        m_lastFinishedFix[bin.trackKey] = *bin.last;
    }
}
