#include "TilePackageMap.h"

TilePackageMap::TilePackageMap(QObject* parent) : QObject(parent) {}
