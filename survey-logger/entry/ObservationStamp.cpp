/*
 * Builds observation stamps from the position hub and a given moment, and turns them into form
 * texts and database columns. A stamp has a position only when the hub reported a fix at the
 * moment it was taken. Without one, the accessors give not-a-number or empty text, and fillRow
 * writes NULL for the position.
 */
#include "ObservationStamp.h"

#include "position/PositionHub.h"
#include "store/ObservationRow.h"
#include "TextFormats.h"

#include <cmath>

namespace {

// Numbers that mean "no value" (zero, not a number) are stored as NULL.
QVariant numberOrNull(double value)
{
    // A latitude or longitude of exactly 0.0 is stored as NULL just like the not-a-number a stamp
    // without a position returns.
    return std::isnan(value) || value == 0.0 ? QVariant() : QVariant(value);
}

} // namespace

ObservationStamp ObservationStamp::take(const PositionHub& hub, const QDateTime& moment)
{
    ObservationStamp stamp;
    stamp.m_moment = moment;
    stamp.m_hasPosition = hub.hasFix();
    if (stamp.m_hasPosition) {
        // The position shown and stored is the hub's current one, which is the last fix's.
        stamp.m_fix = hub.lastLocation();
        const QGeoCoordinate position = hub.currentPosition();
        stamp.m_fix.latitude = position.latitude();
        stamp.m_fix.longitude = position.longitude();
        stamp.m_quality = FixStamp::of(hub);
    }
    return stamp;
}

ObservationStamp ObservationStamp::unplaced(const QDateTime& moment)
{
    ObservationStamp stamp;
    stamp.m_moment = moment;
    return stamp;
}

double ObservationStamp::latitude() const
{
    return m_hasPosition ? m_fix.latitude : std::nan("");
}

double ObservationStamp::longitude() const
{
    return m_hasPosition ? m_fix.longitude : std::nan("");
}

QString ObservationStamp::latitudeText() const
{
    return m_hasPosition ? QString::number(m_fix.latitude, 'f', 6) : QString();
}

QString ObservationStamp::longitudeText() const
{
    return m_hasPosition ? QString::number(m_fix.longitude, 'f', 5) : QString();
}

QString ObservationStamp::dateText() const
{
    return TextFormats::localDateFromTimestamp(m_moment);
}

QString ObservationStamp::timeText() const
{
    return TextFormats::localTimeFromTimestamp(m_moment);
}

void ObservationStamp::fillRow(ObservationRow& row) const
{
    row.set(QStringLiteral("latitude_wgs84"), numberOrNull(latitude()));
    row.set(QStringLiteral("longitude_wgs84"), numberOrNull(longitude()));
    // gps_time is the stamp's own computer moment, not a time read from the fix.
    row.set(QStringLiteral("gps_time"), TextFormats::localTimestampFromTimestamp(m_moment));
    m_quality.fillRow(row);
}
