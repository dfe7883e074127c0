#pragma once

#include <functional>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QMetaType>
#include <QObject>

// The single process-wide relay of positions: every source hands its fixes to
// locationReceived(), which passes them on unchanged as locationChanged(), and its
// records of precision alone (no position) as precisionChanged(). It also
// owns the computer's own location service while that is being followed.
class LocationHandler : public QObject
{
    Q_OBJECT

public:
    // One fix, passed by value from a source to the hub.
    struct Location
    {
        bool invalid = false;
        double latitude = 0.0;  // WGS84 degrees, south negative
        double longitude = 0.0; // WGS84 degrees, west negative
        float speed = -999.0f;  // knots; negative: the source supplied none
        qint64 timestamp = 0;   // seconds since the epoch, UTC; 0 when unknown
        // The fix's quality as the receiver reports it; negative: not reported.
        int fixQuality = -1; // GGA indicator: 0 none, 1 GPS, 2 differential, 4 RTK, 8 simulated...
        int satellites = -1; // satellites used in the fix (GGA)
        double hdop = -1.0;  // horizontal dilution of precision (GGA, GSA)
        double pdop = -1.0;  // position dilution of precision (GSA)
        double vdop = -1.0;  // vertical dilution of precision (GSA)
        int fixMode = -1;    // GSA: 1 no fix, 2 two-dimensional, 3 three-dimensional
        // False for a record of precision alone (GSA): it carries no position.
        bool hasPosition = true;
    };

    // Makes the platform's position source; tests put in a source of their own.
    using PositionSourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;

    static LocationHandler* instance();

    // The position shown before any fix has arrived.
    static Location initialLocation();

    void setPositionSourceFactory(PositionSourceFactory factory);
    QGeoPositionInfoSource* positionSource() const { return m_source; }

    Q_INVOKABLE void trackDeviceLocation();
    Q_INVOKABLE void stopTrackingDeviceLocation();

public slots:
    void locationReceived(LocationHandler::Location location);
    void internalPositionUpdated(QGeoPositionInfo info);
    void handleSourceError(QGeoPositionInfoSource::Error error);

signals:
    void locationChanged(LocationHandler::Location location);
    void precisionChanged(LocationHandler::Location precision);

private:
    LocationHandler();
    void stopSource();

    PositionSourceFactory m_sourceFactory;
    QGeoPositionInfoSource* m_source = nullptr;
};

Q_DECLARE_METATYPE(LocationHandler::Location)
