/*
 * Keeps the vessel's state from the relay's fixes. positionChanged sets the speed first, comparing
 * with the previous fix when the new one carries none, then stores the fix, its arrival time and
 * the position. precisionChanged touches only the fix mode and dilution fields. Quality values
 * persist until a record reports them. isReceivingLocations compares the stored arrival time with
 * the replaceable monotonic clock.
 */
#include "PositionHub.h"

#include <cmath>
#include <QDateTime>
#include <QElapsedTimer>

namespace {
constexpr double radiansPerDegree = 0.017453292519943295;
constexpr double earthRadiusNauticalMiles = 3440.065;
} // namespace

// The default clock is one timer shared by every hub and started on its first call; it returns
// whole seconds, truncated, so 1999 ms reads as 1.
PositionHub::PositionHub(LocationHandler& relay, QObject* parent)
    : QObject(parent), m_relay(relay), m_clock([] {
          // Seconds of a clock that only moves forward: a computer clock set back or
          // forward does not change whether fixes still arrive.
          static QElapsedTimer monotonic;
          if (!monotonic.isValid()) {
              monotonic.start();
          }
          return monotonic.elapsed() / 1000;
      })
{
    // Made once here: each fix is taken in once, whatever else changes.
    connect(&relay, &LocationHandler::locationChanged, this, &PositionHub::positionChanged);
    connect(&relay, &LocationHandler::precisionChanged, this, &PositionHub::precisionChanged);
}

void PositionHub::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

void PositionHub::positionChanged(LocationHandler::Location location)
{
    // A negative speed means the fix carries none.
    if (location.speed >= 0.0f) {
        m_vesselSpeed = location.speed;
        m_vesselSpeedSource = QStringLiteral("gps");
    } else if (m_hasFix) {
        // Needs the previous fix, which is still in m_lastLocation because that is overwritten
        // only further down.
        m_vesselSpeed = calculatedSpeed(location);
        m_vesselSpeedSource = QStringLiteral("calculated");
    }
    // A first fix without a speed has nothing to compare with: the speed stays unknown.
    emit vesselSpeedUpdated();
    m_lastLocation = location;
    m_hasFix = true;
    m_lastArrival = m_clock();
    m_currentPosition = QGeoCoordinate(location.latitude, location.longitude);
    // A sentence that reports no quality (RMC, the device's own service) keeps the last.
    if (location.fixQuality >= 0 || location.satellites >= 0 || location.hdop > 0) {
        m_quality.fixQuality = location.fixQuality;
        m_quality.satellites = location.satellites;
        m_quality.hdop = location.hdop;
    }
    emit currentPositionChanged();
    emit fixQualityChanged();
}

void PositionHub::precisionChanged(LocationHandler::Location precision)
{
    m_quality.fixMode = precision.fixMode;
    m_quality.pdop = precision.pdop;
    m_quality.vdop = precision.vdop;
    // A non-positive HDOP keeps the one already stored.
    if (precision.hdop > 0) {
        m_quality.hdop = precision.hdop;
    }
    emit fixQualityChanged();
}

float PositionHub::calculatedSpeed(const LocationHandler::Location& location) const
{
    const qint64 seconds = location.timestamp - m_lastLocation.timestamp;
    // Equal or backward timestamps give 0 rather than dividing by zero or by a negative time.
    if (seconds <= 0) {
        return 0.0f;
    }
    const double lat1 = m_lastLocation.latitude * radiansPerDegree;
    const double lat2 = location.latitude * radiansPerDegree;
    const double dLat = lat2 - lat1;
    const double dLon = (location.longitude - m_lastLocation.longitude) * radiansPerDegree;
    // Haversine central angle in radians. Multiplied by the earth's radius in nautical miles and
    // divided by hours, it gives knots: one arc-minute of latitude (about 1.0 nm) in 360 s (0.1 h)
    // gives about 10 knots.
    const double a = std::pow(std::sin(dLat / 2), 2) +
                     std::cos(lat2) * std::cos(lat1) * std::pow(std::sin(dLon / 2), 2);
    const double c = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
    return static_cast<float>(c * earthRadiusNauticalMiles / (seconds / 3600.0));
}

bool PositionHub::isReceivingLocations()
{
    // A fix arriving at clock 100 keeps the status good through 159 and not at 160; before any fix
    // the status is false.
    const bool receiving = m_hasFix && m_clock() < m_lastArrival + gpsTimeout;
    if (receiving != m_gpsStatus) {
        m_gpsStatus = receiving;
        emit GPSStatusChanged();
    }
    return m_gpsStatus;
}

void PositionHub::setVesselSpeed(float knots)
{
    m_vesselSpeed = knots;
}

void PositionHub::setTrackLog(const QVariantList& coordinates)
{
    m_trackLog = coordinates;
    emit trackLogUpdated();
}

void PositionHub::setMaxTrackVertices(int vertices)
{
    m_maxTrackVertices = vertices;
}

void PositionHub::addTrackPoint(const QVariantList& coordinate)
{
    if (coordinate.size() < 2) {
        return;
    }
    const float longitude = coordinate.at(0).toFloat();
    const float latitude = coordinate.at(1).toFloat();
    // Newest first: points are prepended, not appended.
    m_trackLog.prepend(QVariant(coordinate));
    emit coordinateAdded(latitude, longitude);
}

void PositionHub::startInternalGPS()
{
    m_relay.trackDeviceLocation();
}

void PositionHub::stopInternalGPS()
{
    m_relay.stopTrackingDeviceLocation();
}
