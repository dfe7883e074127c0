#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

// The map side of the map hub: which basemap source is selected and where it lives,
// the zoom range and extent of the tile folder, the survey-area GeoJSON files, the
// radii of the four distance buffers around the vessel, the observation-marker cap,
// and the auto-pan and recenter requests the map views obey. It draws nothing; the
// main window pushes the persisted values in.
class MapConfiguration : public QObject
{
    Q_OBJECT

public:
    // Resource folder of the fallback tiles shown until a folder is chosen.
    static QString builtInTileFolder() { return QStringLiteral(":/gui/offline_tiles/"); }

    explicit MapConfiguration(QObject* parent = nullptr);

    int minZoom() const { return m_minZoom; }
    int maxZoom() const { return m_maxZoom; }
    QString tileFolder() const { return m_tileFolder; }
    QString tilePackageFile() const { return m_tilePackageFile; }
    QString mapUrl() const { return m_mapUrl; }
    bool isOfflineMode() const { return m_offlineMode; }
    bool useTPK() const { return m_useTPK; }
    bool autopan() const { return m_autopan; }
    QVariantList geoJsonList() const { return m_geoJsonList; }
    // Radius of buffer 0 to 3 (the first to the fourth ring), in metres.
    int bufferRadius(int index) const { return m_bufferRadii[index]; }
    int maxMarkerSize() const { return m_maxMarkerSize; }
    double minLat() const { return m_minLat; }
    double maxLat() const { return m_maxLat; }
    double minLon() const { return m_minLon; }
    double maxLon() const { return m_maxLon; }

    // A "file://" prefix is taken off the folder.
    void setTilePath(QString path);
    void setTilePackagePath(const QString& path);
    void setMapUrl(const QString& url);
    void setOfflineMode(bool offline);
    void setMinZoom(int zoom);
    void setMaxZoom(int zoom);
    void addGeoJsonFile(const QString& path);
    void removeGeoJsonFile(const QString& path);
    // Shows only this file (none when empty).
    void replaceGeoJsonFile(const QString& path);
    void setBufferRadius(int index, int meters);
    void setMaxMarkerSize(int size);
    void recenter();
    void setAutopan(bool state);
    void setUseTPK(bool state);

signals:
    void tileFolderSet();
    void tilePackageChanged();
    void bufferDistanceChanged();
    void maxMarkerSizeChanged();
    void offlineModeChanged();
    void zoomBoundaryChanged();
    void geoJsonListChanged();
    void geoJsonAdded(QString path);
    void geoJsonRemoved(QString path);
    void panStateChanged();
    void recenterRequested();
    void mapSourceChanged();
    void mapUrlChanged();

private:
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
    int m_bufferRadii[4];
    int m_maxMarkerSize;
    QVariantList m_geoJsonList;
};
