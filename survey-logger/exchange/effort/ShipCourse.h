#pragma once

#include "TrackLines.h"

#include <optional>
#include <QList>

// The ship's course at a moment, from the fixes around it: the course from the last fix
// at or before the moment to the first one after it, when both lie within the gap bound
// of the moment; where one side has none, the course between the two nearest fixes on the
// other side. None where the fixes are too far away or lie on one spot.
class ShipCourse
{
public:
    explicit ShipCourse(qint64 gapSeconds) : m_gapSeconds(gapSeconds) {}

    // Fixes in time order (a later one for an earlier moment is put in its place).
    void addFix(const TrackLines::Vertex& fix);
    void clear() { m_fixes.clear(); }
    std::optional<double> at(qint64 utc) const;

private:
    std::optional<double> courseOf(qsizetype from, qsizetype to, qint64 utc) const;

    qint64 m_gapSeconds;
    QList<TrackLines::Vertex> m_fixes;
};
