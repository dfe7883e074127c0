/*
 * Keeps one shared hub that turns each fix from the relay's locationChanged into the current
 * position, a vessel speed with its origin and a track list, and holds the map settings the views
 * read through properties. Fixes enter through positionChanged, which works out the speed before
 * storing the fix, because the computed speed compares against the previous fix. The GPS status is
 * recomputed against an injectable clock on each read rather than on each fix.
 */
#include "MapHandler.h"

#include <cmath>
#include <QDateTime>
#include <QDebug>

namespace {
constexpr double radiansPerDegree = 0.017453292519943295;
constexpr double earthRadiusNauticalMiles = 3440.065;
} // namespace

MapHandler* MapHandler::instance()
{
    // A function-local static is built on the first call, so the connection to the relay is made
    // then.
    static MapHandler handler;
    return &handler;
}

MapHandler::MapHandler() : m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    // Made once here: however often the tile folder changes, each fix is taken in once.
    connect(LocationHandler::instance(), &LocationHandler::locationChanged, this,
            &MapHandler::positionChanged);
    // Starts on the built-in tiles; tileFolderSet fires here, before anything can have connected
    // to it.
    setTilePath(builtInTileFolder());
}

void MapHandler::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

// ---- position side ----

void MapHandler::positionChanged(LocationHandler::Location location)
{
    if (location.speed >= 0.0f) {
        m_vesselSpeed = location.speed;
        m_vesselSpeedSource = QStringLiteral("gps");
    } else if (m_hasFix) {
        m_vesselSpeed = calculatedSpeed(location);
        m_vesselSpeedSource = QStringLiteral("calculated");
    }
    // A first fix without a speed has nothing to compare with: the speed stays unknown.
    emit vesselSpeedUpdated();
    // Must come after the speed step above, which still needs the previous fix in m_lastLocation.
    m_lastLocation = location;
    m_hasFix = true;
    m_currentPosition = QGeoCoordinate(location.latitude, location.longitude);
    emit currentPositionChanged();
}

float MapHandler::calculatedSpeed(const LocationHandler::Location& location) const
{
    // A repeated or older time stamp, or 0 on both fixes, gives zero or fewer seconds, and the
    // speed is reported as 0 instead of being divided by zero.
    const qint64 seconds = location.timestamp - m_lastLocation.timestamp;
    if (seconds <= 0) {
        return 0.0f;
    }
    const double lat1 = m_lastLocation.latitude * radiansPerDegree;
    const double lat2 = location.latitude * radiansPerDegree;
    const double dLat = lat2 - lat1;
    const double dLon = (location.longitude - m_lastLocation.longitude) * radiansPerDegree;
    // Haversine distance: moving 1/60 degree north in 60 s gives c ≈ 0.000291 rad, about 1.0
    // nautical mile, so about 60 knots.
    const double a = std::pow(std::sin(dLat / 2), 2) +
                     std::cos(lat2) * std::cos(lat1) * std::pow(std::sin(dLon / 2), 2);
    const double c = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
    return static_cast<float>(c * earthRadiusNauticalMiles / (seconds / 3600.0));
}

bool MapHandler::isReceivingLocations()
{
    // A fix stamped 1000 keeps the status good until the clock reads 1059 and lapses at 1060; a
    // time stamp of 0 is long past against the wall clock.
    const bool receiving = m_clock() < m_lastLocation.timestamp + gpsTimeout;
    // Signals only on a change of state, though the check runs on every read.
    if (receiving != m_gpsStatus) {
        m_gpsStatus = receiving;
        emit GPSStatusChanged();
    }
    return m_gpsStatus;
}

void MapHandler::setVesselSpeed(float vs)
{
    m_vesselSpeed = vs;
}

void MapHandler::setTrackLog(QVariantList coordList)
{
    m_trackLog = coordList;
    emit trackLogUpdated();
}

void MapHandler::setMaxTrackVertices(int m)
{
    m_maxTrackVertices = m;
}

void MapHandler::addTrackPoint(QVariantList coord)
{
    if (coord.size() < 2) {
        return;
    }
    // Read longitude first, latitude second; the signal sends them the other way round.
    const float longitude = coord.at(0).toFloat();
    const float latitude = coord.at(1).toFloat();
    // The newest point goes to the front.
    m_trackLog.prepend(QVariant(coord));
    emit coordinateAdded(latitude, longitude);
}

void MapHandler::startInternalGPS()
{
    LocationHandler::instance()->trackDeviceLocation();
}

void MapHandler::stopInternalGPS()
{
    LocationHandler::instance()->stopTrackingDeviceLocation();
}

// ---- map side ----

QString MapHandler::tileFolder() const
{
    qDebug().noquote() << QStringLiteral("Tile Folder Location is: ") + m_tileFolder;
    return m_tileFolder;
}

void MapHandler::setTilePath(QString path)
{
    m_tileFolder = path.remove(QStringLiteral("file://"));
    emit tileFolderSet();
    qDebug().noquote() << QStringLiteral("This is the selected folder: ") + m_tileFolder;
}

QString MapHandler::tilePackageFile() const
{
    qDebug().noquote() << QStringLiteral("Tile package file is: ") + m_tilePackageFile;
    return m_tilePackageFile;
}

void MapHandler::setTilePackagePath(QString path)
{
    m_tilePackageFile = path;
    emit tilePackageChanged();
}

void MapHandler::setMapUrl(QString url)
{
    m_mapUrl = url;
    emit mapUrlChanged();
}

void MapHandler::setOfflineMode(bool offline)
{
    m_offlineMode = offline;
    emit offlineModeChanged();
}

void MapHandler::setMinZoom(int zoom)
{
    m_minZoom = zoom;
    emit zoomBoundaryChanged();
}

void MapHandler::setMaxZoom(int zoom)
{
    m_maxZoom = zoom;
    emit zoomBoundaryChanged();
}

void MapHandler::addGeoJsonFile(QString jsonpath)
{
    m_geoJsonList.append(jsonpath);
    emit geoJsonListChanged();
    emit geoJsonAdded(jsonpath);
}

void MapHandler::removeGeoJsonFile(QString file)
{
    // Drops every copy of the name and signals only if at least one was there.
    if (m_geoJsonList.removeAll(file) > 0) {
        emit geoJsonListChanged();
        emit geoJsonRemoved(file);
    }
}

void MapHandler::replaceGeoJsonFile(QString file)
{
    // Iterates a copy because each removal changes m_geoJsonList; an empty name only clears the
    // list.
    const QVariantList previous = m_geoJsonList;
    for (const QVariant& old : previous) {
        removeGeoJsonFile(old.toString());
    }
    if (!file.isEmpty()) {
        addGeoJsonFile(file);
    }
}

void MapHandler::setBufferRadius(int index, int meters)
{
    m_bufferRadii[index] = meters;
    emit bufferDistanceChanged();
}

void MapHandler::setBufferOneRadius(int meters)
{
    setBufferRadius(0, meters);
}

void MapHandler::setBufferTwoRadius(int meters)
{
    setBufferRadius(1, meters);
}

void MapHandler::setBufferThreeRadius(int meters)
{
    setBufferRadius(2, meters);
}

void MapHandler::setBufferFourRadius(int meters)
{
    setBufferRadius(3, meters);
}

void MapHandler::setMaxMarkerSize(int size)
{
    m_maxMarkerSize = size;
    emit maxMarkerSizeChanged();
}

void MapHandler::recenter()
{
    emit recenterRequested();
}

void MapHandler::setAutopan(bool state)
{
    m_autopan = state;
    emit panStateChanged();
}

void MapHandler::setUseTPK(bool state)
{
    m_useTPK = state;
    emit mapSourceChanged();
}
