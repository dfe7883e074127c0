#pragma once

#include "TilePackage.h"

#include <QTextStream>

// What tilepkg prints about a package: the summary a surveyor checks before sailing
// (format, tile format, levels with their web zoom, scale and tile count, extent,
// damaged tiles) and the tab-separated list of stored tiles.
class PackageReport
{
public:
    explicit PackageReport(const TilePackage& package) : m_package(package) {}

    void writeInfo(QTextStream& out) const;
    void writeList(QTextStream& out) const;

private:
    void writeLevels(QTextStream& out) const;
    void writeDamaged(QTextStream& out) const;
    int webZoomOfLevel(int level) const;

    const TilePackage& m_package;
};
