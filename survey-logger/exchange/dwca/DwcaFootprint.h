#pragma once

#include "exchange/effort/CountIntervals.h"
#include "exchange/effort/TrackLines.h"

#include <map>
#include <QList>
#include <QString>

// The line sailed on effort in each count interval, for the event's footprintWKT: every
// leg the intervals count is cut where it crosses an interval's bounds (the bins of
// CountIntervals: whole multiples of the length after UTC midnight, the last one of a day
// ending at midnight), and its pieces join into the interval's parts. Only the intervals
// still open are held.
class DwcaFootprint
{
public:
    explicit DwcaFootprint(qint64 binSeconds);

    // A leg counted as effort (CountIntervals's leg sink).
    void addLeg(const CountIntervals::Fix& from, const CountIntervals::Fix& to,
                const TrackKey& trackKey);
    // The parts sailed in an interval, let go.
    QList<TrackLines::Part> take(const CountIntervals::Key& key);
    void clear() { m_parts.clear(); }

    // The parts as WKT: a LINESTRING, or a MULTILINESTRING where there are several or the
    // line crosses 180 degrees (cut there, longitudes within [-180, 180]); empty for none.
    static QString wktOf(const QList<TrackLines::Part>& parts);

private:
    qint64 m_binSeconds;
    std::map<CountIntervals::Key, QList<TrackLines::Part>> m_parts;
};
