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
    QString mbtilesFile() const { return m_mbtilesFile; }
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
    // Whether the scan found a tile in the folder (the built-in folder is never scanned).
    bool holdsTiles() const { return m_maxZoom != -999; }
    // The folder the tile-cache view shows: the chosen one, or the built-in world tiles
    // while the chosen one holds no tile (as on a first start), so there is a map.
    QString shownTileFolder() const;
    // Zoom limits apply in offline mode while the chosen folder's tiles are shown.
    bool zoomLimited() const { return m_offlineMode && holdsTiles(); }
    // A zoom level raised to minZoom, then lowered to maxZoom, when limited.
    double limitZoom(double zoom) const;
    // The zoom level a recenter shows: within the folder's levels, at most 15.
    int recenterZoomLevel() const;
    double maxLon() const { return m_maxLon; }

    // Every "file://" is taken off the folder; the folder's names are scanned for the
    // zoom bounds and the extent (the built-in folder is not scanned).
    void setTilePath(QString path);
    // A file URL becomes a local path; the same path again changes nothing.
    void setTilePackagePath(const QString& path);
    // The same for the MBTiles file.
    void setMbtilesPath(const QString& path);
    void setMapUrl(const QString& url);
    void setOfflineMode(bool offline);
    // The bounds found by the scan, set from outside; no signal.
    void setMinZoom(int zoom);
    void setMaxZoom(int zoom);
    // Appends a path not yet listed and announces it; an empty path is ignored.
    void addGeoJsonFile(const QString& path);
    // Takes the first equal entry out; announces the removal in every case.
    void removeGeoJsonFile(const QString& path);
    // Empties the list (silently), then adds the file when it is not empty.
    void replaceGeoJsonFile(const QString& path);
    void setBufferRadius(int index, int meters);
    // Below 1 is 0 (no markers).
    void setMaxMarkerSize(int size);
    // Auto-pan on, then the recenter request.
    void recenter();
    void requestRecenter() { emit recenterRequested(); }
    void setAutopan(bool state);
    void setUseTPK(bool state);
    // A tile package or an MBTiles file could not be read: says which and why, for the
    // status line.
    void reportTilePackageFailure(const QString& path, const QString& why);
    void reportMbtilesFailure(const QString& path, const QString& why);
    // An MBTiles file shown whose tiles cannot all be read (why: SQLite's message).
    void reportMbtilesDamage(const QString& path, const QString& why);

signals:
    void tileFolderSet();
    void tilePackageChanged();
    void mbtilesFileChanged();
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
    // "Failed to load tile package <path>: <why>", "Failed to load MBTiles file <path>:
    // <why>" or "MBTiles file <path> is damaged, some tiles are not drawn: <why>"
    void basemapFailed(const QString& message);

private:
    QString m_tileFolder;
    QString m_tilePackageFile;
    QString m_mbtilesFile;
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
