/*
 * Builds the shared map hub and wires it up. The hub re-emits each signal of its map configuration
 * and six signals of its position hub, so a view connected only to the hub sees their changes. The
 * two folder getters log each read before returning the value.
 */
#include "MapHandler.h"

#include <QDebug>

// The three function statics are built in order: the position hub over the location relay, then
// the configuration, then the handler that refers to both. They are destroyed in reverse order, so
// the handler goes before the parts it refers to.
MapHandler* MapHandler::instance()
{
    static PositionHub position(*LocationHandler::instance());
    static MapConfiguration configuration;
    static MapHandler handler(position, configuration);
    return &handler;
}

MapHandler::MapHandler(PositionHub& position, MapConfiguration& configuration, QObject* parent)
    : QObject(parent), m_position(position), m_configuration(configuration)
{
    // Connecting in the constructor means the first change after construction already reaches the
    // hub's listeners. The connections are signal-to-signal, so the hub adds no handling of its
    // own.
    forwardSignals();
}

void MapHandler::forwardSignals()
{
    const MapConfiguration* map = &m_configuration;
    connect(map, &MapConfiguration::tileFolderSet, this, &MapHandler::tileFolderSet);
    connect(map, &MapConfiguration::tilePackageChanged, this, &MapHandler::tilePackageChanged);
    connect(map, &MapConfiguration::mbtilesFileChanged, this, &MapHandler::mbtilesFileChanged);
    connect(map, &MapConfiguration::bufferDistanceChanged, this,
            &MapHandler::bufferDistanceChanged);
    connect(map, &MapConfiguration::maxMarkerSizeChanged, this, &MapHandler::maxMarkerSizeChanged);
    connect(map, &MapConfiguration::offlineModeChanged, this, &MapHandler::offlineModeChanged);
    connect(map, &MapConfiguration::zoomBoundaryChanged, this, &MapHandler::zoomBoundaryChanged);
    connect(map, &MapConfiguration::geoJsonListChanged, this, &MapHandler::geoJsonListChanged);
    connect(map, &MapConfiguration::geoJsonAdded, this, &MapHandler::geoJsonAdded);
    connect(map, &MapConfiguration::geoJsonRemoved, this, &MapHandler::geoJsonRemoved);
    connect(map, &MapConfiguration::panStateChanged, this, &MapHandler::panStateChanged);
    connect(map, &MapConfiguration::recenterRequested, this, &MapHandler::recenterRequested);
    connect(map, &MapConfiguration::mapSourceChanged, this, &MapHandler::mapSourceChanged);
    connect(map, &MapConfiguration::mapUrlChanged, this, &MapHandler::mapUrlChanged);

    // The position hub's fixes, speed, GPS status, track list, vertex cap and added coordinates
    // are relayed. currentPositionChanged also serves as the notify signal of the hub's hasFix
    // property.
    const PositionHub* hub = &m_position;
    connect(hub, &PositionHub::currentPositionChanged, this, &MapHandler::currentPositionChanged);
    connect(hub, &PositionHub::vesselSpeedUpdated, this, &MapHandler::vesselSpeedUpdated);
    connect(hub, &PositionHub::GPSStatusChanged, this, &MapHandler::GPSStatusChanged);
    connect(hub, &PositionHub::trackLogUpdated, this, &MapHandler::trackLogUpdated);
    connect(hub, &PositionHub::trackVerticeCountChanged, this,
            &MapHandler::trackVerticeCountChanged);
    connect(hub, &PositionHub::coordinateAdded, this, &MapHandler::coordinateAdded);
}

QString MapHandler::tileFolder() const
{
    qDebug().noquote() << QStringLiteral("Tile Folder Location is: ") +
                              m_configuration.tileFolder();
    return m_configuration.tileFolder();
}

QString MapHandler::tilePackageFile() const
{
    qDebug().noquote() << QStringLiteral("Tile package file is: ") +
                              m_configuration.tilePackageFile();
    return m_configuration.tilePackageFile();
}
