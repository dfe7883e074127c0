#pragma once

#include "LocationHandler.h"

#include <functional>
#include <QGeoCoordinate>
#include <QObject>
#include <QString>
#include <QVariantList>

// The position side of the map hub: takes in every fix from the location relay and
// keeps the current position, the vessel speed with its origin, the GPS status and
// the track list that the tile-cache view draws. It also keeps the fix's quality as
// the receiver last reported it (GGA and GSA may come in separate sentences of one
// epoch; a value not repeated stays) and the fix's age by its arrival.
class PositionHub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int satellites READ satellites NOTIFY fixQualityChanged)
    Q_PROPERTY(double hdop READ hdop NOTIFY fixQualityChanged)
    Q_PROPERTY(double pdop READ pdop NOTIFY fixQualityChanged)
    Q_PROPERTY(double vdop READ vdop NOTIFY fixQualityChanged)
    Q_PROPERTY(int fixQuality READ fixQuality NOTIFY fixQualityChanged)
    Q_PROPERTY(int fixMode READ fixMode NOTIFY fixQualityChanged)

public:
    // Seconds after a fix's arrival during which the GPS status stays good.
    static constexpr qint64 gpsTimeout = 60;

    // Follows every fix the relay passes on.
    explicit PositionHub(LocationHandler& relay, QObject* parent = nullptr);

    // The time source of the GPS status: seconds of a clock that only moves forward;
    // tests set their own.
    void setClock(std::function<qint64()> clock);

    QGeoCoordinate currentPosition() const { return m_currentPosition; }
    // Whether a fix has arrived in this run (before that the position is the start one).
    bool hasFix() const { return m_hasFix; }
    // Seconds since the last fix arrived.
    qint64 secondsSinceLastFix() const { return m_clock() - m_lastArrival; }
    LocationHandler::Location lastLocation() const { return m_lastLocation; }
    // The fix's quality; negative while the receiver has not reported it.
    int satellites() const { return m_quality.satellites; }
    double hdop() const { return m_quality.hdop; }
    double pdop() const { return m_quality.pdop; }
    double vdop() const { return m_quality.vdop; }
    int fixQuality() const { return m_quality.fixQuality; }
    int fixMode() const { return m_quality.fixMode; }
    // Seconds since the last fix arrived; -1 before the first.
    qint64 fixAge() const { return m_hasFix ? secondsSinceLastFix() : -1; }
    float vesselSpeed() const { return m_vesselSpeed; }
    QString vesselSpeedSource() const { return m_vesselSpeedSource; }
    QVariantList trackLog() const { return m_trackLog; }
    int maxTrackVertices() const { return m_maxTrackVertices; }

    // Takes in one fix: speed (supplied or calculated from the previous fix), then
    // the current position.
    void positionChanged(LocationHandler::Location location);
    // Takes in a record of precision alone (fix mode and dilutions).
    void precisionChanged(LocationHandler::Location precision);
    // Whether the last fix arrived less than gpsTimeout seconds ago (by a monotonic clock,
    // whatever time the fix itself carries); announces a change of status.
    bool isReceivingLocations();
    void setVesselSpeed(float knots);
    void setTrackLog(const QVariantList& coordinates);
    void setMaxTrackVertices(int vertices);
    // Puts a [longitude, latitude] pair first in the track; shorter lists are ignored.
    void addTrackPoint(const QVariantList& coordinate);
    void startInternalGPS();
    void stopInternalGPS();

signals:
    void currentPositionChanged();
    void vesselSpeedUpdated();
    void GPSStatusChanged();
    void trackLogUpdated();
    void trackVerticeCountChanged();
    void coordinateAdded(double lat, double lon);
    void fixQualityChanged();

private:
    float calculatedSpeed(const LocationHandler::Location& location) const;

    LocationHandler& m_relay;
    QGeoCoordinate m_currentPosition{64.8401, -147.0};
    LocationHandler::Location m_lastLocation;
    LocationHandler::Location m_quality; // only its quality fields are used
    bool m_hasFix = false;
    qint64 m_lastArrival = 0; // by m_clock
    float m_vesselSpeed = -999.0f;
    QString m_vesselSpeedSource = QStringLiteral("None");
    bool m_gpsStatus = false;
    QVariantList m_trackLog;
    int m_maxTrackVertices = 360;
    std::function<qint64()> m_clock;
};
