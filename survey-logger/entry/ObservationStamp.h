#pragma once

#include "position/FixStamp.h"
#include "position/LocationHandler.h"

#include <QDateTime>
#include <QString>

class ObservationRow;
class PositionHub;

// The one moment an observation is stamped with: the fix its position comes from and
// the computer's date and time at which that fix was taken for it. The row's position,
// date, time and gps_time are all written from the same stamp, so that they describe
// one moment whenever the observation is stored.
class ObservationStamp
{
public:
    ObservationStamp() = default;

    // The stamp of moment with the hub's current fix; without any fix this run, a
    // stamp without a position.
    static ObservationStamp take(const PositionHub& hub, const QDateTime& moment);

    // A stamp of moment without a position.
    static ObservationStamp unplaced(const QDateTime& moment);

    bool isTaken() const { return m_moment.isValid(); }
    bool hasPosition() const { return m_hasPosition; }
    const QDateTime& moment() const { return m_moment; }
    // The fix the position was taken from (meaningful only with a position).
    const LocationHandler::Location& fix() const { return m_fix; }
    // The quality of that fix at the moment (all unknown without a position).
    const FixStamp& quality() const { return m_quality; }
    // Not a number without a position.
    double latitude() const;
    double longitude() const;

    // The form's texts of the stamp: latitude with 6 decimals, longitude with 5, empty
    // without a position; date and time in local time.
    QString latitudeText() const;
    QString longitudeText() const;
    QString dateText() const;
    QString timeText() const;

    // Writes the stamp's columns: position (null without one), gps_time, the local
    // timestamp of the moment with its offset from UTC, and the fix's quality.
    void fillRow(ObservationRow& row) const;

private:
    QDateTime m_moment;
    bool m_hasPosition = false;
    LocationHandler::Location m_fix;
    FixStamp m_quality;
};
