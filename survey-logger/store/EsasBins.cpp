/*
 * Cuts a track of fixes into bins of a fixed length per track key, counted from UTC midnight and
 * cut short at the next one, and gathers in each bin the distance sailed, its observations, the
 * most observers and one set of conditions. addFix joins consecutive fixes of one track into legs
 * whose distance is shared over the bins they cross, or counts a gap when they lie further apart
 * than the gap bound. addObservation files row indices into the bin of their time. Once all rows
 * are in, resolvePositions places every bin it can: at the leg point of its middle, else at its
 * own fix nearest the middle, else at a neighbouring bin's fix within the gap bound.
 */
#include "EsasBins.h"

#include <cmath>

namespace {

constexpr double earthRadiusKm = 6371.0088;
constexpr qint64 secondsPerDay = 86400;

// The start of the UTC day that holds a moment (floored for moments before 1970 too).
qint64 midnightBefore(qint64 utc)
{
    // Floors even for negative moments, where % gives a negative remainder: utc -1 gives ((-1 +
    // 86400) % 86400) = 86399, so the result is -86400; utc 90000 gives 3600 and so 86400.
    return utc - ((utc % secondsPerDay) + secondsPerDay) % secondsPerDay;
}

// How far a fix lies in time from a bin's stretch; 0 inside it.
qint64 secondsFrom(const EsasBins::Bin& bin, const EsasBins::Fix& fix)
{
    // For a bin from 1000 to 1600, a fix at 900 is 100 away, one at 1700 is 100 away and one at
    // 1200 is 0.
    return fix.utc < bin.start ? bin.start - fix.utc : std::max<qint64>(0, fix.utc - bin.end);
}

EsasBins::Fix fixOf(const EsasRow& row)
{
    return {*row.utc, row.latitude, row.longitude};
}

EsasBins::Conditions conditionsOf(const EsasRow& row)
{
    return {row.beaufort, row.portCondition, row.starboardCondition};
}

} // namespace

// The bin length is raised to at least one second, because binFor divides by it.
EsasBins::EsasBins(qint64 binSeconds, qint64 gapSeconds)
    : m_binSeconds(std::max<qint64>(1, binSeconds)), m_gapBound(gapSeconds)
{
}

double EsasBins::normalisedLongitude(double longitude)
{
    // fmod keeps the sign of its argument, so the result lies in (-360, 360) and one shift brings
    // it into (-180, 180]: 190 becomes -170, -180 becomes 180.
    double wrapped = std::fmod(longitude, 360.0);
    if (wrapped > 180) {
        wrapped -= 360;
    } else if (wrapped <= -180) {
        wrapped += 360;
    }
    return wrapped;
}

EsasBins::Fix EsasBins::interpolate(const Fix& from, const Fix& to, qint64 at)
{
    const qint64 span = to.utc - from.utc;
    // Two fixes at the same second give f 0, that is the from fix's position.
    const double f = span > 0 ? double(at - from.utc) / double(span) : 0;
    // The difference is normalised so a leg over the antimeridian is followed the short way: from
    // 179 to -179 the raw -358 becomes 2, and halfway lands on 180.
    const double dLon = normalisedLongitude(to.longitude - from.longitude);
    return {at, from.latitude + f * (to.latitude - from.latitude),
            normalisedLongitude(from.longitude + f * dLon)};
}

double EsasBins::kmBetween(const Fix& a, const Fix& b)
{
    const double toRad = M_PI / 180;
    const double lat1 = a.latitude * toRad;
    const double lat2 = b.latitude * toRad;
    const double dLat = lat2 - lat1;
    const double dLon = (b.longitude - a.longitude) * toRad;
    const double h = std::pow(std::sin(dLat / 2), 2) +
                     std::cos(lat1) * std::cos(lat2) * std::pow(std::sin(dLon / 2), 2);
    // Haversine distance; the min keeps rounding from handing asin a value above 1.
    return 2 * earthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

EsasBins::Bin& EsasBins::binAt(qint64 utc, const QString& trackKey)
{
    // Consecutive rows mostly fall in the same bin.
    if (m_lastBin != nullptr && m_lastBin->start <= utc && utc < m_lastBin->end &&
        m_lastBin->trackKey == trackKey) {
        return *m_lastBin;
    }
    // Refreshes the cache, so the next row in the same bin and track returns at once.
    m_lastBin = &binFor(utc, trackKey);
    return *m_lastBin;
}

EsasBins::Bin& EsasBins::binFor(qint64 utc, const QString& trackKey)
{
    const qint64 midnight = midnightBefore(utc);
    // With 600-second bins, a moment 1234 s after midnight falls in the bin starting 1200 s after
    // it.
    const qint64 start = midnight + (utc - midnight) / m_binSeconds * m_binSeconds;
    Bin& bin = m_bins[{start, trackKey}];
    // An entry this method has not set up yet still has end 0; later lookups of the same key keep
    // what was set.
    if (bin.end == 0) {
        bin.start = start;
        // The day's last bin is cut at midnight: with 420-second bins the last starts 86100 s
        // after midnight and lasts 300 s.
        bin.end = std::min(start + m_binSeconds, midnight + secondsPerDay);
        bin.trackKey = trackKey;
    }
    return bin;
}

void EsasBins::takeConditions(Bin& bin, const Conditions& conditions, bool fromFix)
{
    // Conditions from a fix win over any others and the first fix's stay; without a fix, the first
    // conditions offered stay.
    if (bin.conditionsFromFix || (bin.hasConditions && !fromFix)) {
        return; // the first fix's, or else the first that came
    }
    bin.conditions = conditions;
    bin.conditionsFromFix = fromFix;
    bin.hasConditions = true;
}

void EsasBins::addFix(const EsasRow& row)
{
    const Fix fix = fixOf(row);
    const QString trackKey = row.trackKey;
    // Only consecutive fixes of one track are joined; a step longer than the gap bound is counted
    // as a gap, and one of zero or negative seconds adds nothing.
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
    // first keeps the earliest fix that reached this bin, while last follows every later one.
    if (!bin.first) {
        bin.first = fix;
    }
    bin.last = fix;
    bin.observers = std::max(bin.observers, row.observers());
    takeConditions(bin, m_lastFix->conditions, true);
}

void EsasBins::addObservation(const EsasRow& row, qsizetype index)
{
    Bin& bin = binAt(*row.utc, row.trackKey);
    bin.observers = std::max(bin.observers, row.observers());
    takeConditions(bin, conditionsOf(row), false);
    // The index is kept as given, for the caller to look up in its own list.
    bin.observations.append(index);
}

void EsasBins::addLeg(const LastFix& from, const Fix& to)
{
    const double km = kmBetween(from.fix, to);
    const double span = double(to.utc - from.fix.utc);
    // Walks the leg bin by bin, sharing its distance in proportion to time: a 3 km leg of 100 s
    // with a bin edge 40 s in gives 1.2 km and 1.8 km.
    for (qint64 t = from.fix.utc; t < to.utc;) {
        Bin& bin = binAt(t, from.trackKey);
        const qint64 pieceEnd = std::min(bin.end, to.utc);
        bin.distanceKm += km * double(pieceEnd - t) / span;
        // Only a leg whose stretch holds the bin's middle sets the point there.
        if (from.fix.utc <= bin.middle() && bin.middle() <= to.utc) {
            bin.atMiddle = interpolate(from.fix, to, bin.middle());
        }
        // Leg conditions count as not from a fix, so a fix in the bin still replaces them.
        takeConditions(bin, from.conditions, false);
        t = pieceEnd;
    }
}

void EsasBins::resolvePositions()
{
    for (auto& [key, bin] : m_bins) {
        if (bin.atMiddle) {
            bin.position = bin.atMiddle;
        } else if (bin.first) {
            // Without a leg over the middle, the bin's first or last fix is taken, whichever lies
            // nearer the middle, the first on a tie.
            const qint64 m = bin.middle();
            bin.position =
                std::abs(bin.first->utc - m) <= std::abs(bin.last->utc - m) ? bin.first : bin.last;
        }
    }
    placeByNeighbours();
}

// Bins without a fix of their own (observations in a GPS outage, say) take the nearest
// fix of their track within the gap bound: the last fix of an earlier bin or the first of
// a later one.
void EsasBins::placeByNeighbours()
{
    std::map<QString, QList<Bin*>> byTrack; // in time order, as the bins are
    for (auto& [key, bin] : m_bins) {
        byTrack[bin.trackKey].append(&bin);
    }
    for (auto& [track, bins] : byTrack) {
        // Forward pass: before[i] is the last fix of the nearest earlier bin that has one.
        QList<std::optional<Fix>> before(bins.size());
        std::optional<Fix> latest;
        for (qsizetype i = 0; i < bins.size(); ++i) {
            before[i] = latest;
            if (bins.at(i)->last) {
                latest = bins.at(i)->last;
            }
        }
        std::optional<Fix> next;
        // Backward pass: next holds the first fix of the nearest later bin that has one.
        for (qsizetype i = bins.size() - 1; i >= 0; --i) {
            Bin& bin = *bins.at(i);
            if (!bin.position) {
                std::optional<Fix> best;
                // A candidate counts only within the gap bound of the bin's stretch; the nearer
                // wins and, because of the strict comparison, the earlier fix wins a tie.
                for (const std::optional<Fix>& candidate : {before.at(i), next}) {
                    if (candidate && secondsFrom(bin, *candidate) <= m_gapBound &&
                        (!best || secondsFrom(bin, *candidate) < secondsFrom(bin, *best))) {
                        best = candidate;
                    }
                }
                // With no candidate in reach the bin stays without a position.
                bin.position = best;
            }
            if (bin.first) {
                next = bin.first;
            }
        }
    }
}
