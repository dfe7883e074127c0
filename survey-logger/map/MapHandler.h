/*
 * Declares the map hub the views see. Each property getter and setter passes straight to the
 * position hub or the map configuration it references. Each change signal is one that the
 * constructor relays from those parts. The two parts must outlive the hub, because it keeps only
 * references to them. Several properties share one notify signal, so one emission makes views
 * re-read a whole group: zoomBoundaryChanged covers both zoom bounds; tileFolderSet covers the
 * folder, shown folder, tile flag and extent; bufferDistanceChanged covers all four radii;
 * vesselSpeedUpdated covers speed and its source.
 */
#pragma once

#include "MapConfiguration.h"
#include "position/LocationHandler.h"
#include "position/PositionHub.h"

#include <functional>
#include <QGeoCoordinate>
#include <QObject>
#include <QString>
#include <QVariantList>

// The map hub as the views know it, "mapHandler": one object whose members are
// those of the position hub (fixes, speed, GPS status, track list) and of the map
// configuration (basemap, zoom, extent, buffers, overlays, autopan, recenter). It
// holds no state of its own and forwards every call and signal. Core code takes the
// two parts it needs through its constructor instead.
class MapHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int minZoom READ minZoom WRITE setMinZoom NOTIFY zoomBoundaryChanged)
    Q_PROPERTY(int maxZoom READ maxZoom WRITE setMaxZoom NOTIFY zoomBoundaryChanged)
    Q_PROPERTY(QGeoCoordinate currentPosition READ currentPosition NOTIFY currentPositionChanged)
    Q_PROPERTY(bool hasFix READ hasFix NOTIFY currentPositionChanged)
    Q_PROPERTY(QString tileFolder READ tileFolder WRITE setTilePath NOTIFY tileFolderSet)
    Q_PROPERTY(bool isOfflineMode READ isOfflineMode WRITE setOfflineMode NOTIFY offlineModeChanged)
    Q_PROPERTY(bool useTPK READ useTPK WRITE setUseTPK NOTIFY mapSourceChanged)
    Q_PROPERTY(QVariantList geoJsonList READ geoJsonList NOTIFY geoJsonListChanged)
    Q_PROPERTY(QString tilePackageFile READ tilePackageFile WRITE setTilePackagePath NOTIFY
                   tilePackageChanged)
    Q_PROPERTY(QString mbtilesFile READ mbtilesFile WRITE setMbtilesPath NOTIFY mbtilesFileChanged)
    Q_PROPERTY(int bufferOneRadius READ bufferOneRadius WRITE setBufferOneRadius NOTIFY
                   bufferDistanceChanged)
    Q_PROPERTY(int bufferTwoRadius READ bufferTwoRadius WRITE setBufferTwoRadius NOTIFY
                   bufferDistanceChanged)
    Q_PROPERTY(int bufferThreeRadius READ bufferThreeRadius WRITE setBufferThreeRadius NOTIFY
                   bufferDistanceChanged)
    Q_PROPERTY(int bufferFourRadius READ bufferFourRadius WRITE setBufferFourRadius NOTIFY
                   bufferDistanceChanged)
    Q_PROPERTY(
        int maxMarkerSize READ maxMarkerSize WRITE setMaxMarkerSize NOTIFY maxMarkerSizeChanged)
    Q_PROPERTY(bool autopan READ autopan WRITE setAutopan NOTIFY panStateChanged)
    Q_PROPERTY(float vesselSpeed READ getVesselSpeed NOTIFY vesselSpeedUpdated)
    Q_PROPERTY(QString vesselSpeedSource READ vesselSpeedSource NOTIFY vesselSpeedUpdated)
    Q_PROPERTY(bool gpsStatus READ isReceivingLocations NOTIFY GPSStatusChanged)
    Q_PROPERTY(QVariantList trackLog READ getTrackLog WRITE setTrackLog NOTIFY trackLogUpdated)
    Q_PROPERTY(int maxTrackVertices READ getMaxTrackVertices WRITE setMaxTrackVertices NOTIFY
                   trackVerticeCountChanged)
    Q_PROPERTY(QString shownTileFolder READ shownTileFolder NOTIFY tileFolderSet)
    Q_PROPERTY(bool holdsTiles READ holdsTiles NOTIFY tileFolderSet)
    Q_PROPERTY(double minLat READ minLat NOTIFY tileFolderSet)
    Q_PROPERTY(double maxLat READ maxLat NOTIFY tileFolderSet)
    Q_PROPERTY(double minLon READ minLon NOTIFY tileFolderSet)
    Q_PROPERTY(double maxLon READ maxLon NOTIFY tileFolderSet)

public:
    // The one instance the views share, over parts of its own that follow the one
    // location relay; created on first request (safe against concurrent first
    // requests) and destroyed at process exit.
    static MapHandler* instance();

    // Takes both parts by reference and connects their signals at once. The caller must keep both
    // parts alive for the hub's whole lifetime.
    MapHandler(PositionHub& position, MapConfiguration& configuration, QObject* parent = nullptr);

    static QString builtInTileFolder() { return MapConfiguration::builtInTileFolder(); }
    // The position hub's GPS timeout, repeated here so code that holds only the hub can read it.
    static constexpr qint64 gpsTimeout = PositionHub::gpsTimeout;

    // Direct access for core code that needs one part. A change made through it still reaches the
    // hub's listeners by the relayed signals.
    PositionHub& position() { return m_position; }
    MapConfiguration& configuration() { return m_configuration; }

    // The clock is moved into the position hub; the map hub keeps nothing of it.
    void setClock(std::function<qint64()> clock) { m_position.setClock(std::move(clock)); }

    // Both bounds are -999 until a scan finds a tile or they are set from outside.
    int minZoom() const { return m_configuration.minZoom(); }
    int maxZoom() const { return m_configuration.maxZoom(); }
    QGeoCoordinate currentPosition() const { return m_position.currentPosition(); }
    // Whether a fix has arrived in this run; before it the vessel is nowhere to be drawn.
    bool hasFix() const { return m_position.hasFix(); }
    // Every read writes "Tile Folder Location is: " and the folder to the debug output.
    QString tileFolder() const;
    bool isOfflineMode() const { return m_configuration.isOfflineMode(); }
    bool useTPK() const { return m_configuration.useTPK(); }
    QVariantList geoJsonList() const { return m_configuration.geoJsonList(); }
    // Every read writes "Tile package file is: " and the path to the debug output.
    QString tilePackageFile() const;
    QString mbtilesFile() const { return m_configuration.mbtilesFile(); }
    QString mapUrl() const { return m_configuration.mapUrl(); }
    // Buffers one to four are indices 0 to 3 of the configuration's radii, in metres.
    int bufferOneRadius() const { return m_configuration.bufferRadius(0); }
    int bufferTwoRadius() const { return m_configuration.bufferRadius(1); }
    int bufferThreeRadius() const { return m_configuration.bufferRadius(2); }
    int bufferFourRadius() const { return m_configuration.bufferRadius(3); }
    int maxMarkerSize() const { return m_configuration.maxMarkerSize(); }
    bool autopan() const { return m_configuration.autopan(); }
    QString vesselSpeedSource() const { return m_position.vesselSpeedSource(); }
    QString shownTileFolder() const { return m_configuration.shownTileFolder(); }
    bool holdsTiles() const { return m_configuration.holdsTiles(); }
    // Invokable so QML can clamp a zoom level before applying it. While zoomLimited is false, the
    // configuration's limitZoom applies no bounds.
    Q_INVOKABLE double limitZoom(double zoom) const { return m_configuration.limitZoom(zoom); }
    Q_INVOKABLE int recenterZoomLevel() const { return m_configuration.recenterZoomLevel(); }
    // When no tile beyond zoom 0 was found, these read 90, -90, 180 and -180: the minimum is above
    // the maximum, so the extent is empty.
    double minLat() const { return m_configuration.minLat(); }
    double maxLat() const { return m_configuration.maxLat(); }
    double minLon() const { return m_configuration.minLon(); }
    double maxLon() const { return m_configuration.maxLon(); }
    LocationHandler::Location lastLocation() const { return m_position.lastLocation(); }

signals:
    void tileFolderSet();
    void tilePackageChanged();
    void mbtilesFileChanged();
    void bufferDistanceChanged();
    void maxMarkerSizeChanged();
    void vectorFolderSet();
    void currentPositionChanged();
    void zoomChanged();
    void offlineModeChanged();
    void zoomBoundaryChanged();
    void geoJsonListChanged();
    void geoJsonAdded(QString);
    void geoJsonRemoved(QString);
    void panStateChanged();
    void recenterRequested();
    void mapSourceChanged();
    void mapUrlChanged();
    void vesselSpeedUpdated();
    void GPSStatusChanged();
    void trackLogUpdated();
    void trackVerticeCountChanged();
    // Relayed from the position hub with the added point's latitude and longitude.
    void coordinateAdded(double lat, double lon);

public slots:
    void setTilePath(QString path) { m_configuration.setTilePath(path); }
    void setTilePackagePath(QString path) { m_configuration.setTilePackagePath(path); }
    void setMbtilesPath(QString path) { m_configuration.setMbtilesPath(path); }
    void setMapUrl(QString url) { m_configuration.setMapUrl(url); }
    // Lets a location source connected to the hub feed the position hub directly.
    void positionChanged(LocationHandler::Location location)
    {
        m_position.positionChanged(location);
    }
    void setOfflineMode(bool offline) { m_configuration.setOfflineMode(offline); }
    // These setters emit no signal, so bindings on minZoom and maxZoom are not re-read until
    // zoomBoundaryChanged comes from elsewhere.
    void setMinZoom(int zoom) { m_configuration.setMinZoom(zoom); }
    void setMaxZoom(int zoom) { m_configuration.setMaxZoom(zoom); }
    // An empty or already listed path is ignored. Otherwise geoJsonAdded follows, and a connected
    // map draws the file.
    void addGeoJsonFile(QString jsonpath) { m_configuration.addGeoJsonFile(jsonpath); }
    // geoJsonRemoved is announced even when the path was not listed.
    void removeGeoJsonFile(QString file) { m_configuration.removeGeoJsonFile(file); }
    void setBufferOneRadius(int meters) { m_configuration.setBufferRadius(0, meters); }
    void setBufferTwoRadius(int meters) { m_configuration.setBufferRadius(1, meters); }
    void setBufferThreeRadius(int meters) { m_configuration.setBufferRadius(2, meters); }
    void setBufferFourRadius(int meters) { m_configuration.setBufferRadius(3, meters); }
    // A size below 1 becomes 0, and a connected map then hides its observation markers.
    void setMaxMarkerSize(int size) { m_configuration.setMaxMarkerSize(size); }
    // Auto-pan on, then, in this order: panStateChanged, currentPositionChanged,
    // recenterRequested.
    void recenter()
    {
        // Unlike the configuration's own recenter, this one emits currentPositionChanged between
        // the two steps. Bindings on currentPosition and hasFix are therefore refreshed before
        // views act on the recenter request.
        m_configuration.setAutopan(true);
        emit currentPositionChanged();
        m_configuration.requestRecenter();
    }
    void setAutopan(bool state) { m_configuration.setAutopan(state); }
    void setUseTPK(bool state) { m_configuration.setUseTPK(state); }
    void setVesselSpeed(float vs) { m_position.setVesselSpeed(vs); }
    float getVesselSpeed() const { return m_position.vesselSpeed(); }
    void setTrackLog(QVariantList coordList) { m_position.setTrackLog(coordList); }
    QVariantList getTrackLog() const { return m_position.trackLog(); }
    void setMaxTrackVertices(int m) { m_position.setMaxTrackVertices(m); }
    int getMaxTrackVertices() const { return m_position.maxTrackVertices(); }
    bool isReceivingLocations() { return m_position.isReceivingLocations(); }
    // Clears the list without announcing each removal, then adds the file, which is announced. An
    // empty path leaves the list empty.
    void replaceGeoJsonFile(QString file) { m_configuration.replaceGeoJsonFile(file); }

public:
    // Invokable from QML; the coordinate list goes to the position hub as given.
    Q_INVOKABLE void addTrackPoint(QVariantList coord) { m_position.addTrackPoint(coord); }
    // Start and stop the device's own positioning through the position hub.
    Q_INVOKABLE void startInternalGPS() { m_position.startInternalGPS(); }
    Q_INVOKABLE void stopInternalGPS() { m_position.stopInternalGPS(); }

private:
    void forwardSignals();

    // These are references, not owned members. instance() keeps them valid by building the parts
    // before the handler.
    PositionHub& m_position;
    MapConfiguration& m_configuration;
};
