#include "MapConfiguration.h"

#include "store/AppSettings.h"

#include <QDebug>

MapConfiguration::MapConfiguration(QObject* parent)
    : QObject(parent),
      m_bufferRadii{AppSettings::defaultValue(QStringLiteral("bufferOneRadius")).toInt(),
                    AppSettings::defaultValue(QStringLiteral("bufferTwoRadius")).toInt(),
                    AppSettings::defaultValue(QStringLiteral("bufferThreeRadius")).toInt(),
                    AppSettings::defaultValue(QStringLiteral("bufferFourRadius")).toInt()},
      m_maxMarkerSize(AppSettings::defaultValue(QStringLiteral("maxMarkerSize")).toInt())
{
    setTilePath(builtInTileFolder());
}

void MapConfiguration::setTilePath(QString path)
{
    m_tileFolder = path.remove(QStringLiteral("file://"));
    emit tileFolderSet();
    qDebug().noquote() << QStringLiteral("This is the selected folder: ") + m_tileFolder;
}

void MapConfiguration::setTilePackagePath(const QString& path)
{
    m_tilePackageFile = path;
    emit tilePackageChanged();
}

void MapConfiguration::setMapUrl(const QString& url)
{
    m_mapUrl = url;
    emit mapUrlChanged();
}

void MapConfiguration::setOfflineMode(bool offline)
{
    m_offlineMode = offline;
    emit offlineModeChanged();
}

void MapConfiguration::setMinZoom(int zoom)
{
    m_minZoom = zoom;
    emit zoomBoundaryChanged();
}

void MapConfiguration::setMaxZoom(int zoom)
{
    m_maxZoom = zoom;
    emit zoomBoundaryChanged();
}

void MapConfiguration::addGeoJsonFile(const QString& path)
{
    m_geoJsonList.append(path);
    emit geoJsonListChanged();
    emit geoJsonAdded(path);
}

void MapConfiguration::removeGeoJsonFile(const QString& path)
{
    if (m_geoJsonList.removeAll(path) > 0) {
        emit geoJsonListChanged();
        emit geoJsonRemoved(path);
    }
}

void MapConfiguration::replaceGeoJsonFile(const QString& path)
{
    const QVariantList previous = m_geoJsonList;
    for (const QVariant& old : previous) {
        removeGeoJsonFile(old.toString());
    }
    if (!path.isEmpty()) {
        addGeoJsonFile(path);
    }
}

void MapConfiguration::setBufferRadius(int index, int meters)
{
    m_bufferRadii[index] = meters;
    emit bufferDistanceChanged();
}

void MapConfiguration::setMaxMarkerSize(int size)
{
    m_maxMarkerSize = size;
    emit maxMarkerSizeChanged();
}

void MapConfiguration::recenter()
{
    emit recenterRequested();
}

void MapConfiguration::setAutopan(bool state)
{
    m_autopan = state;
    emit panStateChanged();
}

void MapConfiguration::setUseTPK(bool state)
{
    m_useTPK = state;
    emit mapSourceChanged();
}
