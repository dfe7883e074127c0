/*
 * Holds the map's settings for the views: the tile folder with its zoom and extent found by a
 * TileFolderScan, the tile-package and MBTiles files, the URL, the GeoJSON list, the buffer radii,
 * the marker size and the pan state. Setters store the value and emit a change signal, many only
 * when the value changed. Radii and marker size start from AppSettings defaults.
 */
#include "MapConfiguration.h"

#include "store/AppSettings.h"

#include "TileFolderScan.h"

#include <algorithm>
#include <QDebug>
#include <QUrl>

MapConfiguration::MapConfiguration(QObject* parent)
    : QObject(parent),
      m_bufferRadii{AppSettings::defaultValue(QStringLiteral("bufferOneRadius")).toInt(),
                    AppSettings::defaultValue(QStringLiteral("bufferTwoRadius")).toInt(),
                    AppSettings::defaultValue(QStringLiteral("bufferThreeRadius")).toInt(),
                    AppSettings::defaultValue(QStringLiteral("bufferFourRadius")).toInt()},
      m_maxMarkerSize(AppSettings::defaultValue(QStringLiteral("maxMarkerSize")).toInt())
{
    // The built-in folder is not scanned, so the zoom and extent start as a default
    // TileFolderScan.
    setTilePath(builtInTileFolder());
}

void MapConfiguration::setTilePath(QString path)
{
    m_tileFolder = path.remove(QStringLiteral("file://"));
    const TileFolderScan scan =
        m_tileFolder == builtInTileFolder() ? TileFolderScan() : TileFolderScan::of(m_tileFolder);
    m_minZoom = scan.minZoom;
    m_maxZoom = scan.maxZoom;
    m_minLat = scan.minLat;
    m_maxLat = scan.maxLat;
    m_minLon = scan.minLon;
    m_maxLon = scan.maxLon;
    qDebug().noquote() << "Tile Extent calculated: Lat(" << m_minLat << "," << m_maxLat << ") Lon("
                       << m_minLon << "," << m_maxLon << ")";
    emit tileFolderSet();
    qDebug().noquote() << QStringLiteral("This is the selected folder: ") + m_tileFolder;
}

namespace {

// A "file:" URL, in any case, becomes a local path; any other text is returned as is.
QString localPathOf(const QString& path)
{
    return path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? QUrl(path).toLocalFile()
                                                                        : path;
}

} // namespace

void MapConfiguration::setTilePackagePath(const QString& path)
{
    const QString local = localPathOf(path);
    // Setting the same file again emits nothing.
    if (local == m_tilePackageFile) {
        return;
    }
    m_tilePackageFile = local;
    qDebug().noquote() << QStringLiteral("This is the selected tilepackage: ") + local;
    emit tilePackageChanged();
}

void MapConfiguration::setMbtilesPath(const QString& path)
{
    const QString local = localPathOf(path);
    if (local == m_mbtilesFile) {
        return;
    }
    m_mbtilesFile = local;
    qDebug().noquote() << QStringLiteral("This is the selected MBTiles file: ") + local;
    emit mbtilesFileChanged();
}

void MapConfiguration::setMapUrl(const QString& url)
{
    if (url != m_mapUrl) {
        m_mapUrl = url;
        emit mapUrlChanged();
    }
}

void MapConfiguration::setOfflineMode(bool offline)
{
    // Emits even when the mode is unchanged.
    m_offlineMode = offline;
    emit offlineModeChanged();
}

void MapConfiguration::setMinZoom(int zoom)
{
    // The zoom setters emit no signal.
    m_minZoom = zoom;
}

void MapConfiguration::setMaxZoom(int zoom)
{
    m_maxZoom = zoom;
}

void MapConfiguration::addGeoJsonFile(const QString& path)
{
    // Empty paths and duplicates are ignored. A new path emits the list change, then geoJsonAdded.
    if (path.isEmpty() || m_geoJsonList.contains(path)) {
        return;
    }
    m_geoJsonList.append(path);
    emit geoJsonListChanged();
    emit geoJsonAdded(path);
}

void MapConfiguration::removeGeoJsonFile(const QString& path)
{
    if (m_geoJsonList.removeOne(path)) {
        emit geoJsonListChanged();
    }
    // Emitted even when the path was not listed, so the views drop it either way.
    emit geoJsonRemoved(path);
}

void MapConfiguration::replaceGeoJsonFile(const QString& path)
{
    // Emptying announces nothing: the views keep what they draw until a file is added.
    m_geoJsonList.clear();
    addGeoJsonFile(path);
}

void MapConfiguration::setBufferRadius(int index, int meters)
{
    // Only indices 0 to 3 exist, one per radius; others are ignored.
    if (index < 0 || index > 3) {
        return;
    }
    m_bufferRadii[index] = meters;
    emit bufferDistanceChanged();
}

void MapConfiguration::setMaxMarkerSize(int size)
{
    // Any size below 1 becomes 0, so -5 and 0 both store 0.
    const int capped = size < 1 ? 0 : size;
    if (capped != m_maxMarkerSize) {
        m_maxMarkerSize = capped;
        emit maxMarkerSizeChanged();
    }
}

void MapConfiguration::recenter()
{
    // Turns autopan on before requesting the recenter.
    setAutopan(true);
    requestRecenter();
}

void MapConfiguration::setAutopan(bool state)
{
    m_autopan = state;
    emit panStateChanged();
}

void MapConfiguration::setUseTPK(bool state)
{
    if (state != m_useTPK) {
        m_useTPK = state;
        emit mapSourceChanged();
    }
}

void MapConfiguration::reportTilePackageFailure(const QString& path, const QString& why)
{
    emit basemapFailed(QStringLiteral("Failed to load tile package ") + path +
                       QStringLiteral(": ") + why);
}

void MapConfiguration::reportMbtilesFailure(const QString& path, const QString& why)
{
    emit basemapFailed(QStringLiteral("Failed to load MBTiles file ") + path +
                       QStringLiteral(": ") + why);
}

void MapConfiguration::reportMbtilesDamage(const QString& path, const QString& why)
{
    emit basemapFailed(QStringLiteral("MBTiles file ") + path +
                       QStringLiteral(" is damaged, some tiles are not drawn: ") + why);
}

QString MapConfiguration::shownTileFolder() const
{
    return holdsTiles() ? m_tileFolder : builtInTileFolder();
}

double MapConfiguration::limitZoom(double zoom) const
{
    if (!zoomLimited()) {
        return zoom;
    }
    // A minimum of -999 is not applied. With min 8 and max 14, zoom 16 gives 14 and zoom 5 gives
    // 8.
    if (m_minZoom != -999 && zoom < m_minZoom) {
        zoom = m_minZoom;
    }
    return zoom > m_maxZoom ? m_maxZoom : zoom;
}

int MapConfiguration::recenterZoomLevel() const
{
    const int usual = 15;
    // 15 clamped into the limits: min 8 and max 12 give 12; min 16 and max 18 give 16.
    return zoomLimited() ? std::max(m_minZoom, std::min(usual, m_maxZoom)) : usual;
}
