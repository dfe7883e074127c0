#pragma once

#include <functional>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QMetaType>
#include <QObject>

// The single process-wide relay of positions: every source hands its fixes to
// locationReceived(), which passes them on unchanged as locationChanged(). It also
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

private:
    LocationHandler();
    void stopSource();

    PositionSourceFactory m_sourceFactory;
    QGeoPositionInfoSource* m_source = nullptr;
};

Q_DECLARE_METATYPE(LocationHandler::Location)
