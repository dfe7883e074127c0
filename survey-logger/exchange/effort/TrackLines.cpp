/*
 * Groups fixes into GIS lines by date, transect and effort state, and cuts each line into parts at
 * gaps and at the antimeridian. addFix appends to the latest matching line, starting a new part
 * unless that line took the previous fix within the gap bound; lines() drops one-fix parts and
 * splits the rest.
 */
#include "TrackLines.h"

#include "Geodesy.h"

#include <cmath>

TrackLines::TrackLines(qint64 gapSeconds) : m_gapSeconds(gapSeconds) {}

void TrackLines::addFix(const QString& date, const QString& transect, bool onEffort,
                        const Vertex& fix)
{
    int line = -1;
    // Searching from the end finds the latest matching line; a day, transect and state seen again
    // later reuse their line with a new part.
    for (int i = int(m_lines.size()) - 1; i >= 0; --i) {
        const Line& candidate = m_lines.at(i);
        if (candidate.date == date && candidate.transect == transect &&
            candidate.onEffort == onEffort) {
            line = i;
            break;
        }
    }
    if (line < 0) {
        m_lines.append(Line{date, transect, onEffort, {}, 0});
        line = int(m_lines.size()) - 1;
    }
    Line& target = m_lines[line];
    // m_lastUtc is the last fix overall; a fix after another line's fix, or after a gap longer
    // than the bound, starts a new part.
    const bool continues =
        line == m_current && !target.parts.isEmpty() && fix.utc - m_lastUtc <= m_gapSeconds;
    if (!continues) {
        target.parts.append(Part());
    }
    target.parts.last().append(fix);
    ++target.fixes;
    m_current = line;
    m_lastUtc = fix.utc;
}

QList<TrackLines::Line> TrackLines::lines() const
{
    QList<Line> drawn;
    for (const Line& line : m_lines) {
        Line kept = line;
        kept.parts.clear();
        for (const Part& part : line.parts) {
            if (part.size() < 2) {
                continue;
            }
            kept.parts.append(splitAtAntimeridian(part));
        }
        if (!kept.parts.isEmpty()) {
            drawn.append(kept);
        }
    }
    return drawn;
}

QList<TrackLines::Part> TrackLines::splitAtAntimeridian(const Part& part)
{
    QList<Part> parts{Part()};
    for (qsizetype i = 0; i < part.size(); ++i) {
        Vertex here = part.at(i);
        here.longitude = Geodesy::normalisedLongitude(here.longitude);
        if (i > 0) {
            Vertex before = part.at(i - 1);
            before.longitude = Geodesy::normalisedLongitude(before.longitude);
            // The step is wrapped, so going from 179 to -179 is a step of +2, and the unwrapped
            // 181 crosses eastwards.
            const double step = Geodesy::normalisedLongitude(here.longitude - before.longitude);
            const double unwrapped = before.longitude + step;
            // A fix on the line itself sailing west is written 180, not -180: it ends this
            // part at -180 and begins the next at 180.
            if (unwrapped > 180 || unwrapped <= -180) {
                const double side = unwrapped > 180 ? 180.0 : -180.0;
                // f is the share of the step up to the line: from 179 to -179 it is (180 - 179) /
                // 2 = 0.5, so moment and latitude take half the way.
                const double f = (side - before.longitude) / step;
                const qint64 at =
                    before.utc + qint64(std::llround(f * double(here.utc - before.utc)));
                const double latitude = before.latitude + f * (here.latitude - before.latitude);
                parts.last().append(Vertex{at, latitude, side});
                parts.append(Part{Vertex{at, latitude, -side}});
                // The fix lies on the line itself and is already the new part's first vertex, so
                // it is not added again.
                if (unwrapped == side) {
                    continue;
                }
            }
        }
        parts.last().append(here);
    }
    return parts;
}
