#pragma once

#include "LocationHandler.h"

#include <functional>
#include <QGeoCoordinate>
#include <QObject>
#include <QString>
#include <QVariantList>

// The single process-wide position hub and map configuration, known to the views
// as "mapHandler". The position side takes in every fix from the relay and keeps
// the current position, the vessel speed with its origin, the GPS status and the
// track list; the map side holds the basemap, zoom, buffer and overlay settings
// that the map views follow.
class MapHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int minZoom READ minZoom WRITE setMinZoom NOTIFY zoomBoundaryChanged)
    Q_PROPERTY(int maxZoom READ maxZoom WRITE setMaxZoom NOTIFY zoomBoundaryChanged)
    Q_PROPERTY(QGeoCoordinate currentPosition READ currentPosition NOTIFY currentPositionChanged)
    Q_PROPERTY(QString tileFolder READ tileFolder WRITE setTilePath NOTIFY tileFolderSet)
    Q_PROPERTY(bool isOfflineMode READ isOfflineMode WRITE setOfflineMode NOTIFY offlineModeChanged)
    Q_PROPERTY(bool useTPK READ useTPK WRITE setUseTPK NOTIFY mapSourceChanged)
    Q_PROPERTY(QVariantList geoJsonList READ geoJsonList NOTIFY geoJsonListChanged)
    Q_PROPERTY(QString tilePackageFile READ tilePackageFile WRITE setTilePackagePath NOTIFY
                   tilePackageChanged)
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
    Q_PROPERTY(double minLat READ minLat NOTIFY tileFolderSet)
    Q_PROPERTY(double maxLat READ maxLat NOTIFY tileFolderSet)
    Q_PROPERTY(double minLon READ minLon NOTIFY tileFolderSet)
    Q_PROPERTY(double maxLon READ maxLon NOTIFY tileFolderSet)

public:
    // The one instance, created on first request (safe against concurrent first
    // requests) and destroyed at process exit.
    static MapHandler* instance();

    // Resource folder of the fallback tiles shown until a folder is chosen.
    static QString builtInTileFolder() { return QStringLiteral(":/gui/offline_tiles/"); }
    // Seconds after a fix's time stamp during which the GPS status stays good.
    static constexpr qint64 gpsTimeout = 60;

    // The time source of the GPS status (seconds since the epoch); tests set their own.
    void setClock(std::function<qint64()> clock);

    int minZoom() const { return m_minZoom; }
    int maxZoom() const { return m_maxZoom; }
    QGeoCoordinate currentPosition() const { return m_currentPosition; }
    // Every read writes "Tile Folder Location is: " and the folder to the debug output.
    QString tileFolder() const;
    bool isOfflineMode() const { return m_offlineMode; }
    bool useTPK() const { return m_useTPK; }
    QVariantList geoJsonList() const { return m_geoJsonList; }
    QString tilePackageFile() const;
    QString mapUrl() const { return m_mapUrl; }
    int bufferOneRadius() const { return m_bufferRadii[0]; }
    int bufferTwoRadius() const { return m_bufferRadii[1]; }
    int bufferThreeRadius() const { return m_bufferRadii[2]; }
    int bufferFourRadius() const { return m_bufferRadii[3]; }
    int maxMarkerSize() const { return m_maxMarkerSize; }
    bool autopan() const { return m_autopan; }
    QString vesselSpeedSource() const { return m_vesselSpeedSource; }
    double minLat() const { return m_minLat; }
    double maxLat() const { return m_maxLat; }
    double minLon() const { return m_minLon; }
    double maxLon() const { return m_maxLon; }
    LocationHandler::Location lastLocation() const { return m_lastLocation; }

signals:
    void tileFolderSet();
    void tilePackageChanged();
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
    void coordinateAdded(double lat, double lon);

public slots:
    void setTilePath(QString path);
    void setTilePackagePath(QString path);
    void setMapUrl(QString url);
    void positionChanged(LocationHandler::Location location);
    void setOfflineMode(bool offline);
    void setMinZoom(int zoom);
    void setMaxZoom(int zoom);
    void addGeoJsonFile(QString jsonpath);
    void removeGeoJsonFile(QString file);
    void setBufferOneRadius(int meters);
    void setBufferTwoRadius(int meters);
    void setBufferThreeRadius(int meters);
    void setBufferFourRadius(int meters);
    void setMaxMarkerSize(int size);
    void recenter();
    void setAutopan(bool state);
    void setUseTPK(bool state);
    void setVesselSpeed(float vs);
    float getVesselSpeed() const { return m_vesselSpeed; }
    void setTrackLog(QVariantList coordList);
    QVariantList getTrackLog() const { return m_trackLog; }
    void setMaxTrackVertices(int m);
    int getMaxTrackVertices() const { return m_maxTrackVertices; }
    bool isReceivingLocations();
    void replaceGeoJsonFile(QString file);

public:
    Q_INVOKABLE void addTrackPoint(QVariantList coord);
    Q_INVOKABLE void startInternalGPS();
    Q_INVOKABLE void stopInternalGPS();

private:
    MapHandler();
    void setBufferRadius(int index, int meters);
    float calculatedSpeed(const LocationHandler::Location& location) const;

    // Position side.
    QGeoCoordinate m_currentPosition{64.8401, -147.0};
    LocationHandler::Location m_lastLocation;
    bool m_hasFix = false;
    float m_vesselSpeed = -999.0f;
    QString m_vesselSpeedSource = QStringLiteral("None");
    bool m_gpsStatus = false;
    QVariantList m_trackLog;
    int m_maxTrackVertices = 360;
    std::function<qint64()> m_clock;

    // Map side.
    QString m_tileFolder;
    QString m_tilePackageFile;
    QString m_mapUrl = QStringLiteral(
        "https://basemap.nationalmap.gov/arcgis/rest/services/USGSTopo/MapServer/tile/{z}/{y}/{x}");
    bool m_offlineMode = true;
    bool m_useTPK = false;
    bool m_autopan = true;
    int m_minZoom = -999;
    int m_maxZoom = -999;
    double m_minLat = 90.0;
    double m_maxLat = -90.0;
    double m_minLon = 180.0;
    double m_maxLon = -180.0;
    int m_bufferRadii[4] = {50, 100, 150, 0};
    int m_maxMarkerSize = 40;
    QVariantList m_geoJsonList;
};
