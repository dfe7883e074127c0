/*
 * Relays positions from a single position source to the rest of the program as Location values
 * stamped with the receive time in whole seconds. The source comes from a replaceable factory, so
 * setPositionSourceFactory must be called before trackDeviceLocation for the new factory to take
 * effect. Positions can also be fed in through locationReceived, which sends values without a
 * position to precisionChanged instead. An access error stops following the source until tracking
 * is started again.
 */
#include "LocationHandler.h"

#include <QDateTime>
#include <QDebug>
#include <QMetaEnum>

LocationHandler* LocationHandler::instance()
{
    // Created on the first call and shared by every later caller.
    static LocationHandler handler;
    return &handler;
}

LocationHandler::LocationHandler()
    : m_sourceFactory(
          [](QObject* parent) { return QGeoPositionInfoSource::createDefaultSource(parent); })
{
    // Registering the type lets Location travel through queued signal connections.
    qRegisterMetaType<LocationHandler::Location>("LocationHandler::Location");
}

// A fixed starting point that never consults a source; only latitude and longitude are set, and
// other fields keep their defaults.
LocationHandler::Location LocationHandler::initialLocation()
{
    Location location;
    location.latitude = 64.910278;
    location.longitude = -147.926389;
    return location;
}

void LocationHandler::setPositionSourceFactory(PositionSourceFactory factory)
{
    // Used only at the next trackDeviceLocation; any source already being followed is kept.
    m_sourceFactory = std::move(factory);
}

void LocationHandler::locationReceived(LocationHandler::Location location)
{
    if (!location.hasPosition) {
        emit precisionChanged(location);
        return;
    }
    emit locationChanged(location);
}

void LocationHandler::trackDeviceLocation()
{
    stopSource(); // a second start follows one source, not two
    m_source = m_sourceFactory(this);
    // The factory returns null when the platform has no default source, and the relay then follows
    // nothing.
    if (!m_source) {
        qDebug().noquote() << "What a bummer. No internal GPS to access";
        return;
    }
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
            &LocationHandler::internalPositionUpdated);
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
            &LocationHandler::handleSourceError);
    m_source->setUpdateInterval(2000);
    m_source->startUpdates();
}

void LocationHandler::stopTrackingDeviceLocation()
{
    stopSource();
}

void LocationHandler::stopSource()
{
    if (m_source) {
        m_source->stopUpdates();
        disconnect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
                   &LocationHandler::internalPositionUpdated);
    }
    // The source stays a child of the relay; it is only no longer followed.
    m_source = nullptr;
}

void LocationHandler::internalPositionUpdated(QGeoPositionInfo info)
{
    Location location;
    location.latitude = info.coordinate().latitude();
    location.longitude = info.coordinate().longitude();
    // The stamp is the local time of arrival, not the time the source reported.
    location.timestamp = QDateTime::currentSecsSinceEpoch();
    emit locationChanged(location);
}

void LocationHandler::handleSourceError(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        qCritical().noquote() << "Geolocation Error: Access Denied. Geolocation might be "
                                 "disabled in system settings or for this UID.";
        // Tracking must be started again to retry after access is denied.
        stopSource();
        break;
    case QGeoPositionInfoSource::ClosedError:
        qWarning().noquote() << "Geolocation Error: The location source was closed.";
        break;
    default:
        // QMetaEnum turns the error value into its enumerator name for the log.
        qWarning().noquote()
            << QStringLiteral("Geolocation Error: An unknown error occurred (") +
                   QString::fromLatin1(
                       QMetaEnum::fromType<QGeoPositionInfoSource::Error>().valueToKey(error)) +
                   QLatin1Char(')');
        break;
    }
}
