/*
 * Keeps fixes sorted by UTC and gives the course at a moment from the pair of fixes around it, or
 * from the nearest pair on one side.
 */
#include "ShipCourse.h"

#include "Geodesy.h"

#include <algorithm>

namespace {

// Two fixes closer than this show no course (a ship lying still, or a jittering receiver).
constexpr double leastMetres = 1.0;

} // namespace

void ShipCourse::addFix(const TrackLines::Vertex& fix)
{
    // Fixes in order append directly; a late one goes after any fixes of the same moment, since
    // upper_bound finds the first later one.
    if (m_fixes.isEmpty() || m_fixes.last().utc <= fix.utc) {
        m_fixes.append(fix);
        return;
    }
    const auto at = std::upper_bound(
        m_fixes.begin(), m_fixes.end(), fix.utc,
        [](qint64 utc, const TrackLines::Vertex& other) { return utc < other.utc; });
    m_fixes.insert(at, fix);
}

std::optional<double> ShipCourse::at(qint64 utc) const
{
    // The first fix after the moment; the one before it is at or before the moment.
    const auto after = std::upper_bound(
        m_fixes.begin(), m_fixes.end(), utc,
        [](qint64 moment, const TrackLines::Vertex& fix) { return moment < fix.utc; });
    const qsizetype next = after - m_fixes.begin();
    const qsizetype before = next - 1;
    const qsizetype count = m_fixes.size();
    // The moment lies between two fixes: for fixes at 10, 20 and 30 and a moment of 25, next is 2
    // and before is 1.
    if (before >= 0 && next < count) {
        return courseOf(before, next, utc);
    }
    // The moment is at or after the last fix: the last two fixes, when there are two.
    if (before >= 1) {
        return courseOf(before - 1, before, utc);
    }
    // The moment is before the first fix: the first two fixes.
    if (next + 1 < count) {
        return courseOf(next, next + 1, utc);
    }
    return std::nullopt;
}

std::optional<double> ShipCourse::courseOf(qsizetype from, qsizetype to, qint64 utc) const
{
    const TrackLines::Vertex& a = m_fixes.at(from);
    const TrackLines::Vertex& b = m_fixes.at(to);
    // Both fixes must lie within the gap bound of the moment, else there is no course.
    if (qAbs(utc - a.utc) > m_gapSeconds || qAbs(utc - b.utc) > m_gapSeconds) {
        return std::nullopt;
    }
    const Geodesy::Point start{a.latitude, a.longitude};
    const Geodesy::Point end{b.latitude, b.longitude};
    if (Geodesy::metresBetween(start, end) < leastMetres) {
        return std::nullopt;
    }
    return Geodesy::courseBetween(start, end);
}
