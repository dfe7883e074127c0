#pragma once

#include "BrowserGeometry.h"
#include "Palette.h"
#include "PrepPaletteChoice.h"
#include "TileManager.h"
#include "TileServiceStatus.h"

#include <QUrl>

class QQmlApplicationEngine;

// What the tool's window needs before it loads: the downloader published as
// "tileManager", the browser's arithmetic as "browserGeometry", the "usgs" image
// provider on the same tile service, whether that service answers as
// "tileServiceStatus", the colours of the scheme chosen as "appPalette" with the choice
// as "paletteChoice", and the shared widget module's folder.
class PrepStartup
{
public:
    static const QUrl mainWindow;

    explicit PrepStartup(const TileService& service);

    TileManager& tileManager() { return m_tileManager; }
    TileServiceStatus& serviceStatus() { return m_serviceStatus; }
    // Prepares the engine and loads the main window; false when it made none.
    bool load(QQmlApplicationEngine& engine, const QString& executableDirectory);

private:
    TileService m_service;
    TileManager m_tileManager;
    BrowserGeometry m_geometry;
    TileServiceStatus m_serviceStatus;
    PrepPaletteChoice m_paletteChoice;
    Palette m_palette;
};
