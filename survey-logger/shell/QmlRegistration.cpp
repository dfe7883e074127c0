/*
 * Makes six C++ classes creatable from QML under the module names and versions the views import.
 * TilePackageMap appears as OfflineMap in Pelagrin.OfflineMap, and MapView in Pelagrin.MapView.
 */
#include "QmlRegistration.h"

#include "map/PelagrinPrepHandler.h"
#include "map/TilePackageMap.h"
#include "MapView.h"
#include "position/SerialPortManager.h"
#include "position/UdpTcpHandler.h"
#include "store/FileIO.h"

#include <QQmlEngine>

// Call this once, before the engine loads any view that imports these modules.
void QmlRegistration::registerTypes()
{
    qmlRegisterType<FileIO>("FileIO", 1, 0, "FileIO");
    qmlRegisterType<UdpTcpHandler>("UdpTcpHandler", 1, 0, "UdpTcpHandler");
    qmlRegisterType<SerialPortManager>("SerialPortManager", 1, 0, "SerialPortManager");
    qmlRegisterType<MapView>("Pelagrin.MapView", 1, 0, "MapView");
    qmlRegisterType<TilePackageMap>("Pelagrin.OfflineMap", 1, 0, "OfflineMap");
    qmlRegisterType<PelagrinPrepHandler>("PelagrinPrepHandler", 1, 0, "PelagrinPrepHandler");
}
