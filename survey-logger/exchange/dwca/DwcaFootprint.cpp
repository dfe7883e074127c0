/*
 * Cuts each effort leg into pieces at bin bounds and UTC midnights and files each piece under its
 * interval key. take hands an interval's pieces over once, and wktOf renders them as WKT. A piece
 * that starts at the moment the interval's last part ended extends that part, so a continuous
 * track becomes one part per interval.
 */
#include "DwcaFootprint.h"

#include <algorithm>
#include <QStringList>

namespace {

constexpr qint64 secondsPerDay = 86400;

qint64 midnightBefore(qint64 utc)
{
    return utc - ((utc % secondsPerDay) + secondsPerDay) % secondsPerDay;
}

TrackLines::Vertex vertexOf(const CountIntervals::Fix& fix)
{
    return {fix.utc, fix.latitude, fix.longitude};
}

QString coordinates(const TrackLines::Part& part)
{
    QStringList points;
    for (const TrackLines::Vertex& v : part) {
        points << QString::number(v.longitude, 'f', 6) + QLatin1Char(' ') +
                      QString::number(v.latitude, 'f', 6);
    }
    return QLatin1Char('(') + points.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// The length is at least one second, which keeps the division in addLeg away from zero.
DwcaFootprint::DwcaFootprint(qint64 binSeconds) : m_binSeconds(std::max<qint64>(1, binSeconds)) {}

void DwcaFootprint::addLeg(const CountIntervals::Fix& from, const CountIntervals::Fix& to,
                           const TrackKey& trackKey)
{
    // Each piece ends at the earliest of its bin's end, the next midnight and the leg's end. E.g.
    // with 300-second bins, a leg from 00:04:00 to 00:11:00 gives pieces 04–05, 05–10 and 10–11
    // under three keys.
    for (qint64 t = from.utc; t < to.utc;) {
        const qint64 midnight = midnightBefore(t);
        const qint64 start = midnight + (t - midnight) / m_binSeconds * m_binSeconds;
        const qint64 end = std::min({start + m_binSeconds, midnight + secondsPerDay, to.utc});
        // The leg's own ends are used exactly, and inner bounds are interpolated.
        const TrackLines::Vertex a =
            vertexOf(t == from.utc ? from : CountIntervals::interpolate(from, to, t));
        const TrackLines::Vertex b =
            vertexOf(end == to.utc ? to : CountIntervals::interpolate(from, to, end));
        QList<TrackLines::Part>& parts = m_parts[{start, trackKey}];
        // A new part starts when there is none yet or the last part ended at another moment, i.e.
        // the legs do not join.
        if (parts.isEmpty() || parts.last().last().utc != a.utc) {
            parts.append(TrackLines::Part{a});
        }
        parts.last().append(b);
        t = end;
    }
}

QList<TrackLines::Part> DwcaFootprint::take(const CountIntervals::Key& key)
{
    // A key with no legs gives no parts. Erasing the entry keeps only the open intervals held.
    const auto found = m_parts.find(key);
    if (found == m_parts.end()) {
        return {};
    }
    QList<TrackLines::Part> parts = std::move(found->second);
    m_parts.erase(found);
    return parts;
}

QString DwcaFootprint::wktOf(const QList<TrackLines::Part>& parts)
{
    QStringList lines;
    for (const TrackLines::Part& part : parts) {
        for (const TrackLines::Part& drawn : TrackLines::splitAtAntimeridian(part)) {
            // A part of one place (a line starting on 180 degrees leaves one behind) is none.
            const bool moves = std::any_of(drawn.begin(), drawn.end(), [&](const auto& v) {
                return v.latitude != drawn.first().latitude ||
                       v.longitude != drawn.first().longitude;
            });
            if (moves) {
                lines << coordinates(drawn);
            }
        }
    }
    if (lines.isEmpty()) {
        return QString();
    }
    // One line is written as a LINESTRING, several as a MULTILINESTRING; parts that never move
    // give an empty text.
    return lines.size() == 1 ? QStringLiteral("LINESTRING ") + lines.first()
                             : QStringLiteral("MULTILINESTRING (") +
                                   lines.join(QStringLiteral(", ")) + QLatin1Char(')');
}
