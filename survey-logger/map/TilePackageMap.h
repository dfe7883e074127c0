#pragma once

#include "position/LocationHandler.h"

#include <GraphicsOverlay.h>
#include <MapSurface.h>
#include <memory>
#include <QColor>
#include <QGeoCoordinate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>

class MapHandler;
class TilePackage;
class TilePackageTileSource;
class TileSource;

// The moving map over a tile package or an MBTiles file, drawn into a map view (a
// MapSurface): the package or file as basemap, the vessel with four geodesic distance rings, the
// track, the observation markers sized by count and scale with their labels, and survey-area
// GeoJSON; answers zoom, recenter, pan-detection and identify requests. Overlays from
// bottom to top: observations, track, GeoJSON, location. Registered for the views as
// "OfflineMap".
class TilePackageMap : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* mapView READ mapView WRITE setMapView NOTIFY mapViewChanged)
    Q_PROPERTY(QString tilePackagePath READ tilePackagePath WRITE setTilePackage NOTIFY
                   tilePackagePathChanged)
    Q_PROPERTY(QString mbtilesPath READ mbtilesPath WRITE setMbtiles NOTIFY mbtilesPathChanged)
    // The colours of what is drawn over the basemap, by name: "sighting" (markers and
    // labels), "halo" (around the labels), "track", "vessel" (dot and rings), "areaPoint",
    // "areaLine", "areaFill" (survey areas). The views give them from their palette; a
    // name not given keeps its colour. What is drawn already takes the new colours.
    Q_PROPERTY(QVariantMap colours READ colours WRITE setColours NOTIFY coloursChanged)

public:
    static constexpr int rescaleDelayMs = 150;
    static constexpr double recenterScale = 24000;
    static constexpr double fallbackMinimumScale = 110000;

    // Made by the views: follows the program's one hub and location relay.
    explicit TilePackageMap(QObject* parent = nullptr);
    TilePackageMap(MapHandler& hub, LocationHandler& relay, QObject* parent = nullptr);
    ~TilePackageMap() override;

    // The size of an observation marker for a count at a map scale (0: no view), capped.
    static double markerSize(int count, double scale, int cap);

    QObject* mapView() const { return m_viewObject; }
    void setMapView(QObject* view);
    // The basemap file shown, by its kind; empty while the other kind is shown.
    QString tilePackagePath() const;
    QString mbtilesPath() const;
    // Whether the current basemap file has finished loading successfully.
    bool isLoaded() const { return m_loaded; }
    // Whether the current basemap file could not be read (the built-in world map is shown).
    bool loadFailed() const { return m_failed; }

    QVariantMap colours() const;
    void setColours(const QVariantMap& colours);

    GraphicsOverlay* observationOverlay() const { return m_observations; }
    GraphicsOverlay* trackOverlay() const { return m_track; }
    GraphicsOverlay* geoJsonOverlay() const { return m_geoJson; }
    GraphicsOverlay* locationOverlay() const { return m_location; }

public slots:
    void setTilePackage(QString tilePackagePath);
    void setMbtiles(QString mbtilesPath);
    void locationChanged(QGeoCoordinate location);
    void clearTrack();
    void mapScaleChanged();

public:
    Q_INVOKABLE bool wasPanned() const;
    Q_INVOKABLE void recenterOnCurrentLocation();
    Q_INVOKABLE void displayObservation(QString tripId, double longitude, double latitude,
                                        QString species, int countIn, QString timestamp);
    Q_INVOKABLE void deleteObservation(QString timestamp);
    // Removes every drawn observation (markers and labels); the track stays.
    Q_INVOKABLE void deleteGraphics();
    Q_INVOKABLE void updateMapTrack(QVariantList coordinates);
    Q_INVOKABLE void loadGeoJson(QString geoJsonFilename);
    Q_INVOKABLE void clearGeoJson();
    Q_INVOKABLE void identifyFeature(double x, double y);
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();

signals:
    void mapViewChanged();
    void tilePackagePathChanged();
    void mbtilesPathChanged();
    void basemapUpdated();
    void observationAdded();
    void bufferDistanceChanged();
    void featureIdentified(QVariantMap attributes);
    void coloursChanged();

private slots:
    // A tile the basemap file could not give (SQLite's why): one warning per file shown.
    void reportTileReadFailure(const QString& where, const QString& why);

private:
    enum class BasemapKind
    {
        TilePackage,
        Mbtiles
    };
    struct Load;

    void choose(const QString& pathOrUrl, BasemapKind kind);
    void build();
    void doneLoading(const std::shared_ptr<Load>& load);
    // Open the load's file and fill in its source, scale and extent; the reason on failure.
    static QString openTilePackage(Load& load);
    static QString openMbtiles(Load& load);
    void failToLoad(const QString& path, BasemapKind kind, const QString& why);
    // The loaded package; after a failure the built-in world map; none while loading.
    std::shared_ptr<const TileSource> shownSource() const;
    void showExtentOfLoadedPackage();
    void createOverlays();
    void updateLocation(const LocationHandler::Location& location);
    void placeVessel(const QGeoCoordinate& position);
    void rescaleMarkers();
    void followMaxMarkerSize();
    double currentScale() const;
    bool addGeoJsonFeature(const QJsonObject& feature);
    QColor colour(const char* name) const { return m_colours.value(QLatin1String(name)); }
    // Gives every drawn graphic the colour of its overlay and kind.
    void recolour();

    MapHandler& m_hub;
    LocationHandler& m_relay;
    QPointer<QObject> m_viewObject;
    MapSurface* m_view = nullptr;
    QString m_basemapPath;
    BasemapKind m_basemapKind = BasemapKind::TilePackage;
    std::shared_ptr<Load> m_current;
    bool m_loaded = false;
    bool m_failed = false;
    GraphicsOverlay* m_observations = nullptr;
    GraphicsOverlay* m_track = nullptr;
    GraphicsOverlay* m_geoJson = nullptr;
    GraphicsOverlay* m_location = nullptr;
    QTimer m_rescaleTimer;
    QHash<QString, QColor> m_colours;
};
