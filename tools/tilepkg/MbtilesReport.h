#pragma once

#include "MbtilesFile.h"

#include <QTextStream>

// What tilepkg prints about an MBTiles basemap: its tile format, zooms, bounds and tile
// counts, the tiles no image reader recognises, and the tab-separated list of stored
// tiles in the same five columns as for a package (the level being the zoom).
class MbtilesReport
{
public:
    explicit MbtilesReport(const MbtilesFile& file) : m_file(file) {}

    void writeInfo(QTextStream& out) const;
    void writeList(QTextStream& out) const;

private:
    void writeZooms(QTextStream& out) const;
    void writeUnrecognised(QTextStream& out) const;

    const MbtilesFile& m_file;
};
