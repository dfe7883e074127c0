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

    // Each returns SQLite's message when the tiles could not all be read (a damaged file),
    // else empty.
    QString writeInfo(QTextStream& out) const;
    QString writeList(QTextStream& out) const;

private:
    QString writeZooms(QTextStream& out) const;
    QString writeUnrecognised(QTextStream& out) const;

    const MbtilesFile& m_file;
};
