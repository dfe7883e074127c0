#pragma once

#include "map/TilePackageMap.h"

#include <QtQml/qqml.h>

// Registers TilePackageMap for the views: the type "OfflineMap" of the module
// "Pelagrin.OfflineMap", version 1.0.
struct OfflineMapType
{
    Q_GADGET
    QML_FOREIGN(TilePackageMap)
    QML_NAMED_ELEMENT(OfflineMap)
};
