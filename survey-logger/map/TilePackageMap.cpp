/*
 * Drives one map surface. It selects a tile package or MBTiles basemap, opens it one event-loop
 * turn later and shows it, and falls back to the built-in tiles when opening fails. Each selection
 * gets its own Load record, and only the record held in m_current may change the view, so a newer
 * choice supersedes a pending one. The view also receives four overlays: observations, track,
 * survey areas, and the vessel with four distance rings. These follow the location relay and the
 * hub's signals. Most drawing calls do nothing until setMapView has created the overlays.
 */
#include "TilePackageMap.h"

#include "MapHandler.h"

#include <cmath>
#include <FolderTileSource.h>
#include <GeodesicBuffer.h>
#include <MapScale.h>
#include <MbtilesTileSource.h>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <TilePackage.h>
#include <TilePackageTileSource.h>

namespace {

// The colours drawn until the views give theirs. The halo goes around the letters of a
// sighting's label, so that it reads on dark and light maps alike.
QHash<QString, QColor> defaultColours()
{
    // These keys are the only ones setColours accepts; any other key is ignored.
    return {{QStringLiteral("sighting"), QColor("red")},
            {QStringLiteral("halo"), QColor("white")},
            {QStringLiteral("track"), QColor("red")},
            {QStringLiteral("vessel"), QColor("yellow")},
            {QStringLiteral("areaPoint"), QColor("blue")},
            {QStringLiteral("areaLine"), QColor("red")},
            {QStringLiteral("areaFill"), QColor(0, 255, 0, 100)}};
}

// A position must have exactly two numeric entries. Any other array, including one with a third
// entry, is not a pair.
bool isPairOfNumbers(const QJsonValue& value)
{
    const QJsonArray pair = value.toArray();
    return value.isArray() && pair.size() == 2 && pair.at(0).isDouble() && pair.at(1).isDouble();
}

// Returns x = first entry and y = second entry, the GeoJSON order of longitude then latitude.
QPointF pointOf(const QJsonValue& pair)
{
    return QPointF(pair.toArray().at(0).toDouble(), pair.toArray().at(1).toDouble());
}

} // namespace

// One package or MBTiles file being loaded or shown, with what its loading found.
struct TilePackageMap::Load
{
    // m_current and the pending open callback each hold a shared pointer to the same record.
    // Comparing a record with m_current tells whether a newer choice replaced it.
    QString path;
    BasemapKind kind = BasemapKind::TilePackage;
    std::shared_ptr<const TileSource> source;
    double minimumScale = 0;
    QRectF extentInDegrees;
    bool succeeded = false;
    bool damageReported = false; // a tile that the file could not give was reported
};

// Uses the shared hub and the location relay singletons.
TilePackageMap::TilePackageMap(QObject* parent)
    : TilePackageMap(*MapHandler::instance(), *LocationHandler::instance(), parent)
{
}

TilePackageMap::TilePackageMap(MapHandler& hub, LocationHandler& relay, QObject* parent)
    : QObject(parent), m_hub(hub), m_relay(relay), m_colours(defaultColours())
{
    // The timer is single-shot and mapScaleChanged restarts it. Markers are therefore rescaled
    // once, rescaleDelayMs after the last scale change.
    m_rescaleTimer.setSingleShot(true);
    m_rescaleTimer.setInterval(rescaleDelayMs);
    connect(&m_rescaleTimer, &QTimer::timeout, this, &TilePackageMap::rescaleMarkers);
    connect(&relay, &LocationHandler::locationChanged, this, &TilePackageMap::updateLocation);
    connect(&hub, &MapHandler::geoJsonAdded, this, &TilePackageMap::loadGeoJson);
    connect(&hub, &MapHandler::geoJsonRemoved, this, &TilePackageMap::clearGeoJson);
    connect(&hub, &MapHandler::recenterRequested, this, &TilePackageMap::recenterOnCurrentLocation);
    connect(&hub, &MapHandler::maxMarkerSizeChanged, this, &TilePackageMap::followMaxMarkerSize);
}

TilePackageMap::~TilePackageMap() = default;

// The base size grows with the count's logarithm, and shrinks when zoomed out past a scale of
// 24000. The result is at most cap and at least 6. Examples: count 1 at scale 0 gives 12. Count
// 100 at scale 96000 gives 44 × 0.5 = 22. Count 1 at scale 96000 gives 6. A cap below 6 wins over
// the floor of 6.
double TilePackageMap::markerSize(int count, double scale, int cap)
{
    const double base = 12 + 16 * std::log10(std::max(count, 1));
    double factor = 1;
    if (scale > 0 && std::isfinite(scale)) {
        factor = std::clamp(std::sqrt(24000 / scale), 0.0, 1.0);
    }
    const double size = factor * base;
    if (size > cap) {
        return cap;
    }
    return size < 6 ? 6 : size;
}

// Only the getter of the current kind returns the path, so switching kind empties the other
// getter.
QString TilePackageMap::tilePackagePath() const
{
    return m_basemapKind == BasemapKind::TilePackage ? m_basemapPath : QString();
}

QString TilePackageMap::mbtilesPath() const
{
    return m_basemapKind == BasemapKind::Mbtiles ? m_basemapPath : QString();
}

void TilePackageMap::setTilePackage(QString tilePackagePath)
{
    choose(tilePackagePath, BasemapKind::TilePackage);
}

void TilePackageMap::setMbtiles(QString mbtilesPath)
{
    choose(mbtilesPath, BasemapKind::Mbtiles);
}

void TilePackageMap::choose(const QString& pathOrUrl, BasemapKind kind)
{
    // An empty argument is only logged: no failure is reported and the current basemap stays.
    if (pathOrUrl.isEmpty()) {
        qDebug().noquote() << "Invalid file path!";
        return;
    }
    QString path = pathOrUrl;
    if (path.startsWith("file:", Qt::CaseInsensitive)) {
        path = QUrl(path).toLocalFile();
        // A Windows file URL (file:///C:/maps/area.tpk) names the drive path itself.
        if (path.size() > 2 && path.at(0) == '/' && path.at(2) == ':') {
            // For example, "/C:/maps/area.tpk" becomes "C:/maps/area.tpk".
            path.remove(0, 1);
        }
    }
    // A missing file is checked before the same-file test, so it is always reported and drops the
    // current basemap.
    if (!QFileInfo(path).isFile()) {
        qWarning().noquote() << (kind == BasemapKind::Mbtiles ? "MBTiles file not found:"
                                                              : "Tile package not found:")
                             << path;
        m_current.reset();
        m_loaded = false;
        failToLoad(path, kind, QStringLiteral("no such file"));
        return;
    }
    // The same path and kind are not reopened while a Load record exists for them, even if that
    // load failed.
    if (path == m_basemapPath && kind == m_basemapKind && m_current) {
        return;
    }
    const BasemapKind previousKind = m_basemapKind;
    m_basemapPath = path;
    m_basemapKind = kind;
    build();
    // A change of kind changes both path getters, one gaining and one losing its path, so both are
    // announced.
    if (previousKind != kind) {
        emit tilePackagePathChanged();
        emit mbtilesPathChanged();
    } else if (kind == BasemapKind::Mbtiles) {
        emit mbtilesPathChanged();
    } else {
        emit tilePackagePathChanged();
    }
}

// Does nothing when no path is set.
void TilePackageMap::build()
{
    if (m_basemapPath.isEmpty()) {
        return;
    }
    qDebug().noquote() << "Basemap is set to: " << m_basemapPath;
    auto load = std::make_shared<Load>();
    load->path = m_basemapPath;
    load->kind = m_basemapKind;
    m_current = load;
    m_loaded = false;
    m_failed = false;
    if (MapSurface* view = m_viewObject ? m_view : nullptr) {
        // The view shows no tiles while the file opens, rather than the previous basemap's tiles.
        view->showTileSource(nullptr);
    }
    // Opening reads the archive's directory (or the file's metadata) and the
    // configuration only; it finishes on the next turn of the event loop, as a load would.
    QTimer::singleShot(0, this, [this, load] { doneLoading(load); });
    emit basemapUpdated();
}

// Returns an empty string on success, or the reason for failure. A package that opens but is not
// Web Mercator is refused before any source is built.
QString TilePackageMap::openTilePackage(Load& load)
{
    QString error;
    std::shared_ptr<const TilePackage> package = TilePackage::open(load.path, &error);
    if (package && !package->scheme().isWebMercator()) {
        return QStringLiteral("its spatial reference (%1) is not Web Mercator, the only one "
                              "the map shows")
            .arg(package->scheme().wkid);
    }
    if (!package) {
        return error;
    }
    load.source = std::make_shared<TilePackageTileSource>(package);
    // The minimum map scale is the largest level scale in the package, which is its farthest-out
    // view. If the package lists no levels, fallbackMinimumScale is used.
    load.minimumScale = fallbackMinimumScale;
    if (!package->scheme().levels.isEmpty()) {
        load.minimumScale = 0;
        for (const TilePackageScheme::Level& level : package->scheme().levels) {
            load.minimumScale = std::max(load.minimumScale, level.scale);
        }
    }
    // With no extent in the package, the rectangle is empty, and showExtentOfLoadedPackage then
    // leaves the viewpoint alone.
    load.extentInDegrees = package->scheme().extentInDegrees().value_or(QRectF());
    return {};
}

QString TilePackageMap::openMbtiles(Load& load)
{
    QString error;
    std::shared_ptr<const MbtilesFile> file = MbtilesFile::open(load.path, &error);
    if (!file) {
        return error;
    }
    load.source = std::make_shared<MbtilesTileSource>(file);
    // Out no farther than the file's lowest zoom; closer in, the deepest tiles are enlarged.
    load.minimumScale = file->minZoom() > 0 ? MapScale::ofZoom(file->minZoom()) : 0;
    // normalized() gives a positive width and height when the file's corners are swapped, so
    // isEmpty does not reject valid bounds.
    load.extentInDegrees = file->bounds().value_or(QRectF()).normalized();
    return {};
}

// Runs one turn after build(). A failure is reported only while this record is still current. A
// success for a replaced record is dropped.
void TilePackageMap::doneLoading(const std::shared_ptr<Load>& load)
{
    const QString error =
        load->kind == BasemapKind::Mbtiles ? openMbtiles(*load) : openTilePackage(*load);
    if (!error.isEmpty()) {
        qWarning().noquote() << (load->kind == BasemapKind::Mbtiles ? "Failed to load MBTiles file"
                                                                    : "Failed to load tile package")
                             << load->path << ":" << error;
        if (load == m_current) {
            failToLoad(load->path, load->kind, error);
        }
        return;
    }
    load->succeeded = true;
    if (load != m_current) {
        return; // replaced meanwhile by another basemap file
    }
    m_loaded = true;
    m_failed = false;
    if (MapSurface* view = m_viewObject ? m_view : nullptr) {
        view->showTileSource(load->source);
        view->setMinimumMapScale(load->minimumScale);
        showExtentOfLoadedPackage();
    }
}

// Connected by name to the view's tileReadFailed signal. Failures that come before the file has
// finished loading, or after a damage report, are only logged.
void TilePackageMap::reportTileReadFailure(const QString& where, const QString& why)
{
    qDebug().noquote() << "Tile could not be read:" << where << why;
    // Once per file shown: a damaged file fails many tiles.
    if (!m_loaded || !m_current || m_current->damageReported) {
        return;
    }
    m_current->damageReported = true;
    m_hub.configuration().reportMbtilesDamage(m_current->path, why);
}

// Tells the configuration, which produces the status-line message, then shows the built-in world
// tiles with no limit on zooming out.
void TilePackageMap::failToLoad(const QString& path, BasemapKind kind, const QString& why)
{
    m_failed = true;
    if (kind == BasemapKind::Mbtiles) {
        m_hub.configuration().reportMbtilesFailure(path, why);
    } else {
        m_hub.configuration().reportTilePackageFailure(path, why);
    }
    if (MapSurface* view = m_viewObject ? m_view : nullptr) {
        view->showTileSource(shownSource());
        view->setMinimumMapScale(0);
    }
}

// Three states: the loaded file's tiles; the built-in folder after a failure; nothing while a file
// is still opening.
std::shared_ptr<const TileSource> TilePackageMap::shownSource() const
{
    if (m_loaded) {
        return m_current->source;
    }
    if (m_failed) {
        // The package cannot be read: the built-in world map, so that there is a map.
        return std::make_shared<FolderTileSource>(MapHandler::builtInTileFolder());
    }
    return nullptr;
}

void TilePackageMap::showExtentOfLoadedPackage()
{
    MapSurface* view = m_viewObject ? m_view : nullptr;
    if (view && m_loaded && m_current && !m_current->extentInDegrees.isEmpty()) {
        view->setViewpointExtent(m_current->extentInDegrees);
    }
}

// Runs once, on the first setMapView. The vessel marker is graphic 0 of the location overlay and
// the rings are 1 to 4; placeVessel relies on this order.
void TilePackageMap::createOverlays()
{
    if (m_observations) {
        return;
    }
    m_observations = new GraphicsOverlay(this);
    m_track = new GraphicsOverlay(this);
    m_geoJson = new GraphicsOverlay(this);
    m_location = new GraphicsOverlay(this);
    const LocationHandler::Location start = LocationHandler::initialLocation();
    qDebug().noquote() << "Current location start is: " << start.latitude << "," << start.longitude;
    m_location->append({Geometry::point(start.longitude, start.latitude),
                        Symbol::marker(colour("vessel"), 12),
                        {}});
    for (int ring = 0; ring < 4; ++ring) {
        m_location->append({Geometry::polygon({}), Symbol::line(colour("vessel"), 2), {}});
    }
    // The vessel is drawn where the hub last knew it; before the first fix of the run
    // it is not drawn at all.
    const QGeoCoordinate known = m_hub.currentPosition();
    // An invalid hub position falls back to the relay's initial location. The overlay stays hidden
    // until the hub has a fix.
    placeVessel(known.isValid() ? known : QGeoCoordinate(start.latitude, start.longitude));
    m_location->setVisible(m_hub.hasFix());
}

// Ignores null and the view already set. An object that is not a map surface is refused with a
// warning.
void TilePackageMap::setMapView(QObject* view)
{
    if (view == nullptr || view == m_viewObject) {
        return;
    }
    MapSurface* surface = qobject_cast<MapSurface*>(view);
    if (surface == nullptr) {
        qWarning().noquote() << "TilePackageMap: not a map view:" << view;
        return;
    }
    createOverlays();
    // The view is known only as a map surface: its signal is found by name.
    if (view->metaObject()->indexOfSignal("tileReadFailed(QString,QString)") >= 0) {
        connect(view, SIGNAL(tileReadFailed(QString, QString)), this,
                SLOT(reportTileReadFailure(QString, QString)));
    }
    m_viewObject = view;
    m_view = surface;
    // After overlays exist, the view gets the basemap state reached so far: loaded, failed or
    // still opening.
    surface->showTileSource(shownSource());
    if (m_loaded) {
        surface->setMinimumMapScale(m_current->minimumScale);
    }
    for (GraphicsOverlay* overlay : {m_observations, m_track, m_geoJson, m_location}) {
        surface->addOverlay(overlay);
    }
    // A marker cap of 0 hides the observation markers.
    m_observations->setVisible(m_hub.maxMarkerSize() > 0);
    showExtentOfLoadedPackage();
    // Survey areas chosen before this view was built are drawn too.
    for (const QVariant& file : m_hub.geoJsonList()) {
        loadGeoJson(file.toString());
    }
    emit mapViewChanged();
}

// Only logs the coordinate; it draws nothing.
void TilePackageMap::locationChanged(QGeoCoordinate location)
{
    qDebug().noquote() << "recieved updated location:" << location;
}

// Driven by the location relay. The vessel is moved and shown. With auto-pan on, the view follows
// at its current scale. A scale of 0 means the view cannot be panned yet.
void TilePackageMap::updateLocation(const LocationHandler::Location& location)
{
    MapSurface* view = m_viewObject ? m_view : nullptr;
    // A fix the source marked invalid carries no position to draw.
    if (view == nullptr || location.invalid) {
        return;
    }
    const QGeoCoordinate position(location.latitude, location.longitude);
    placeVessel(position);
    m_location->setVisible(true);
    if (m_hub.autopan() && view->mapScale() > 0) {
        view->setViewpoint(position, view->mapScale());
    }
}

// Radii are read from the hub on each placement, so a changed radius shows at the next fix.
void TilePackageMap::placeVessel(const QGeoCoordinate& position)
{
    m_location->setGeometry(0, Geometry::point(position.longitude(), position.latitude()));
    const int radii[] = {m_hub.bufferOneRadius(), m_hub.bufferTwoRadius(),
                         m_hub.bufferThreeRadius(), m_hub.bufferFourRadius()};
    for (int ring = 0; ring < 4; ++ring) {
        m_location->setGeometry(ring + 1, GeodesicBuffer::circle(position, radii[ring]));
    }
}

void TilePackageMap::clearTrack()
{
    if (m_track) {
        m_track->clear();
    }
}

void TilePackageMap::mapScaleChanged()
{
    m_rescaleTimer.start();
}

double TilePackageMap::currentScale() const
{
    MapSurface* view = m_viewObject ? m_view : nullptr;
    return view ? view->mapScale() : 0;
}

// Converts each colour to a QVariant so QML can read the map.
QVariantMap TilePackageMap::colours() const
{
    QVariantMap colours;
    for (auto it = m_colours.cbegin(); it != m_colours.cend(); ++it) {
        colours.insert(it.key(), it.value());
    }
    return colours;
}

// Keys not among the defaults, invalid colours and unchanged colours are skipped. Symbols are
// repainted and the change is announced only when at least one colour was taken.
void TilePackageMap::setColours(const QVariantMap& colours)
{
    bool changed = false;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it) {
        const QColor colour = it.value().value<QColor>();
        if (m_colours.contains(it.key()) && colour.isValid() &&
            m_colours.value(it.key()) != colour) {
            m_colours.insert(it.key(), colour);
            changed = true;
        }
    }
    if (changed) {
        recolour();
        emit coloursChanged();
    }
}

void TilePackageMap::recolour()
{
    // The colour of each kind of graphic in each overlay.
    using ByKind = QList<QPair<Symbol::Kind, QColor>>;
    // Keeps each graphic's geometry and attributes and recolours its symbol by kind. The halo is
    // replaced only on symbols that already have a valid one, which here means the sighting
    // labels.
    const auto paint = [](GraphicsOverlay* overlay, const ByKind& byKind, const QColor& halo) {
        if (!overlay) {
            return;
        }
        for (qsizetype i = 0; i < overlay->count(); ++i) {
            Symbol symbol = overlay->at(i).symbol;
            for (const auto& [kind, colour] : byKind) {
                if (kind == symbol.kind) {
                    symbol.color = colour;
                }
            }
            if (symbol.haloColor.isValid() && halo.isValid()) {
                symbol.haloColor = halo;
            }
            overlay->setSymbol(i, symbol);
        }
    };
    paint(m_observations,
          ByKind{{Symbol::Kind::Marker, colour("sighting")},
                 {Symbol::Kind::Text, colour("sighting")}},
          colour("halo"));
    paint(m_track, ByKind{{Symbol::Kind::Line, colour("track")}}, {});
    paint(m_location,
          ByKind{{Symbol::Kind::Marker, colour("vessel")}, {Symbol::Kind::Line, colour("vessel")}},
          {});
    paint(m_geoJson,
          ByKind{{Symbol::Kind::Marker, colour("areaPoint")},
                 {Symbol::Kind::Line, colour("areaLine")},
                 {Symbol::Kind::Fill, colour("areaFill")}},
          {});
}

// Only marker symbols are resized, each from the count in its attributes. Labels keep their size.
// Nothing happens with no view, no overlays, or a cap below 1.
void TilePackageMap::rescaleMarkers()
{
    const int cap = m_hub.maxMarkerSize();
    if (!m_viewObject || !m_observations || cap < 1) {
        return;
    }
    const double scale = currentScale();
    for (qsizetype i = 0; i < m_observations->count(); ++i) {
        const Graphic& graphic = m_observations->at(i);
        if (graphic.symbol.kind == Symbol::Kind::Marker) {
            const int count = graphic.attributes.value("count").toInt();
            m_observations->setSymbol(
                i, Symbol::marker(colour("sighting"), markerSize(count, scale, cap)));
        }
    }
}

void TilePackageMap::followMaxMarkerSize()
{
    if (m_observations) {
        m_observations->setVisible(m_hub.maxMarkerSize() > 0);
    }
    rescaleMarkers();
}

bool TilePackageMap::wasPanned() const
{
    MapSurface* view = m_viewObject ? m_view : nullptr;
    if (view == nullptr) {
        return false;
    }
    const QPointF centre = view->visibleCentreInMapUnits();
    const QGeoCoordinate position = m_hub.currentPosition();
    // A NaN in the view centre or the hub position counts as panned.
    const double values[] = {centre.x(), position.longitude(), centre.y(), position.latitude()};
    if (std::any_of(std::begin(values), std::end(values), [](double v) { return std::isnan(v); })) {
        return true;
    }
    // Both coordinates are compared after rounding to tenths, for example 12.34 gives 123 and
    // 12.36 gives 124. The result is true only when x and y both differ.
    const bool xDiffers = std::lround(centre.x() * 10) != std::lround(position.longitude() * 10);
    const bool yDiffers = std::lround(centre.y() * 10) != std::lround(position.latitude() * 10);
    return xDiffers && yDiffers;
}

// With a fix, the view centres on the vessel at recenterScale. Otherwise it shows the loaded
// file's extent, if there is one.
void TilePackageMap::recenterOnCurrentLocation()
{
    MapSurface* view = m_viewObject ? m_view : nullptr;
    if (view == nullptr) {
        return;
    }
    // Before the run's first fix the vessel is nowhere: the package's extent is shown.
    const QGeoCoordinate position = m_hub.currentPosition();
    if (m_hub.hasFix() && position.isValid()) {
        view->setViewpoint(position, recenterScale);
    } else {
        showExtentOfLoadedPackage();
    }
}

// Each observation adds two graphics with the same attributes: a marker sized by count, and a
// haloed species label offset from it. deleteObservation removes both by their timestamp.
void TilePackageMap::displayObservation(QString tripId, double longitude, double latitude,
                                        QString species, int countIn, QString timestamp)
{
    qDebug().noquote() << "Trying to display " << species << " at: " << longitude << ","
                       << latitude;
    if (m_observations == nullptr) {
        qWarning().noquote() << "displayObservation called before the map view was set";
        return;
    }
    const QVariantMap attributes{{"species", species},
                                 {"tripId", tripId},
                                 {"name", "circle"},
                                 {"timestamp", timestamp},
                                 {"count", countIn}};
    const Geometry point = Geometry::point(longitude, latitude);
    const double size = markerSize(countIn, currentScale(), m_hub.maxMarkerSize());
    m_observations->append({point, Symbol::marker(colour("sighting"), size), attributes});
    m_observations->append(
        {point,
         Symbol::label(species, colour("sighting"), 12, Symbol::HorizontalAlignment::Left,
                       Symbol::VerticalAlignment::Bottom, QPointF(20, 12))
             .withHalo(colour("halo"), 2),
         attributes});
}

void TilePackageMap::deleteObservation(QString timestamp)
{
    if (m_observations == nullptr) {
        return;
    }
    // Walks backwards so that removing an entry does not shift the indices still to be visited.
    for (qsizetype i = m_observations->count() - 1; i >= 0; --i) {
        const QVariant stamp = m_observations->at(i).attributes.value("timestamp");
        if (stamp.isValid() && stamp.toString() == timestamp) {
            m_observations->removeAt(i);
        }
    }
}

void TilePackageMap::deleteGraphics()
{
    if (m_observations) {
        m_observations->clear();
    }
}

// Redraws the whole track as one line on each call. Only two-element lists whose entries convert
// to numbers are used. If none remain, the track stays cleared.
void TilePackageMap::updateMapTrack(QVariantList coordinates)
{
    if (m_track == nullptr) {
        return;
    }
    m_track->clear();
    QList<QPointF> path;
    for (const QVariant& entry : coordinates) {
        const QVariantList pair = entry.toList();
        bool lonOk = false;
        bool latOk = false;
        if (entry.metaType().id() == QMetaType::QVariantList && pair.size() == 2) {
            const double lon = pair.at(0).toDouble(&lonOk);
            const double lat = pair.at(1).toDouble(&latOk);
            if (lonOk && latOk) {
                path.append(QPointF(lon, lat));
            }
        }
    }
    if (path.isEmpty()) {
        qDebug().noquote() << "Tracklog is empty! ";
        return;
    }
    m_track->append({Geometry::polyline(path), Symbol::line(colour("track"), 4), {}});
}

// Files that cannot be opened or parsed, or that lack a features array, leave the overlay
// unchanged. An empty features array also keeps the previous drawing. Otherwise the previous
// features are cleared first.
void TilePackageMap::loadGeoJson(QString geoJsonFilename)
{
    if (!m_viewObject || m_geoJson == nullptr) {
        qWarning().noquote() << "MapView not initialized!";
        return;
    }
    QFile file(geoJsonFilename);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << "Failed to open GeoJSON file!";
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        qWarning().noquote() << "Invalid GeoJSON format!";
        return;
    }
    const QJsonValue features = document.object().value("features");
    if (!features.isArray()) {
        qWarning().noquote() << "GeoJSON does not contain a valid 'features' array!";
        return;
    }
    if (features.toArray().isEmpty()) {
        return;
    }
    m_geoJson->clear();
    for (const QJsonValue feature : features.toArray()) {
        if (feature.isObject()) {
            addGeoJsonFeature(feature.toObject());
        }
    }
}

// A Point must have exactly two coordinates; they are read without a numeric check. Line and
// polygon positions that are not numeric pairs are skipped. Other geometry types, and features
// without a geometry object, add nothing.
bool TilePackageMap::addGeoJsonFeature(const QJsonObject& feature)
{
    if (!feature.value("geometry").isObject()) {
        return false;
    }
    const QJsonObject geometry = feature.value("geometry").toObject();
    const QString type = geometry.value("type").toString();
    const QJsonArray coordinates = geometry.value("coordinates").toArray();
    const QVariantMap attributes = feature.value("properties").toObject().toVariantMap();
    if (type == "Point" && coordinates.size() == 2) {
        const QPointF at(coordinates.at(0).toDouble(), coordinates.at(1).toDouble());
        m_geoJson->append(
            {Geometry::point(at.x(), at.y()), Symbol::marker(colour("areaPoint"), 10), attributes});
        return true;
    }
    QList<QPointF> points;
    if (type == "LineString") {
        for (const QJsonValue position : coordinates) {
            if (isPairOfNumbers(position)) {
                points.append(pointOf(position));
            }
        }
        m_geoJson->append(
            {Geometry::polyline(points), Symbol::line(colour("areaLine"), 2), attributes});
        return true;
    }
    if (type == "Polygon") {
        // Every ring's positions go into one part.
        for (const QJsonValue ring : coordinates) {
            for (const QJsonValue position : ring.toArray()) {
                if (isPairOfNumbers(position)) {
                    points.append(pointOf(position));
                }
            }
        }
        m_geoJson->append(
            {Geometry::polygon(points), Symbol::fill(colour("areaFill")), attributes});
        return true;
    }
    return false;
}

void TilePackageMap::clearGeoJson()
{
    if (m_geoJson) {
        m_geoJson->clear();
    }
}

void TilePackageMap::identifyFeature(double x, double y)
{
    MapSurface* view = m_viewObject ? m_view : nullptr;
    if (view == nullptr || m_geoJson == nullptr) {
        return;
    }
    // The click position is truncated to whole pixels. Only the attributes of the found
    // survey-area graphic are logged.
    const std::optional<qsizetype> found = view->identify(m_geoJson, QPointF(int(x), int(y)), 10);
    if (found) {
        qDebug().noquote() << m_geoJson->at(*found).attributes;
    }
}

// For example, a scale of 24000 becomes 12000. A scale of 0 means there is no view, and then
// nothing happens.
void TilePackageMap::zoomIn()
{
    const double scale = currentScale();
    if (scale > 0) {
        m_view->setMapScale(scale / 2);
    }
}

// Doubles the scale but not past the loaded file's minimum scale. For example, with a minimum of
// 500000, 300000 goes to 500000. At 500000 the target is also 500000, so nothing changes.
void TilePackageMap::zoomOut()
{
    const double scale = currentScale();
    double target = 2 * scale;
    const double minimumScale = m_loaded ? m_current->minimumScale : 0;
    if (minimumScale > 0 && minimumScale < target) {
        target = minimumScale;
    }
    if (target > scale) {
        m_view->setMapScale(target);
    }
}
