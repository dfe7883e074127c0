#pragma once

#include "DayReportMap.h"
#include "exchange/checks/DataCheckBounds.h"
#include "SpeciesNames.h"
#include "store/StoreResult.h"

#include <memory>
#include <QSet>
#include <QSize>
#include <QString>

class AppSettings;
class TileSource;

// Writes the report of one survey day as a single HTML file: reads the day (DayReportReader),
// checks it (DataCheck), draws its map over the chosen basemap (DayReportMap) and lays it
// out (DayReportHtml). The file appears under its name only when complete. Reads on
// connections of its own that never write, so it may run beside keying.
class DayReport
{
public:
    struct Options
    {
        QString date;           // yyyy-MM-dd, local
        qint64 gapSeconds = 60; // fixes further apart are a gap, not a leg
        std::shared_ptr<const TileSource> basemap;
        QList<DayReportMap::Area> areas;
        SpeciesNames names;
        QSet<QString> validSpecies;
        DataCheckBounds checkBounds;
        QString version;
        QSize mapSize{1000, 640};
    };

    explicit DayReport(Options options);

    StoreResult write(const QString& databaseFile, const QString& outFile) const;

    // The basemap the settings choose, as plain values that may go to another thread.
    struct BasemapChoice
    {
        bool usePackage = false;
        // A tile package, or an MBTiles file when it is the chosen basemap.
        QString packageFile;
        QString tileFolder;

        static BasemapChoice of(const AppSettings& settings);
    };
    // The tile package (or MBTiles file) when chosen and readable, else the tile folder when
    // it holds tiles, else the built-in world map. Opens files: off the window's thread.
    static std::shared_ptr<const TileSource> basemapOf(const BasemapChoice& choice);

private:
    Options m_options;
};
