#pragma once

#include "LogGuard.h"
#include "map/MapHandler.h"
#include "shell/AppCore.h"

#include <QTemporaryDir>

// The whole core as the program wires it, over a map hub of its own, on a storage folder
// and settings file the test names (to start it again over the same ones), with a guard on
// its log. The database is not initialised: the test runs start-up as it wants.
struct CoreOn
{
    CoreOn(const QString& storage, const QString& settingsFile)
        : core(hub, storage, settingsFile), guard(core.log())
    {
    }

    PositionHub position{*LocationHandler::instance()};
    MapConfiguration configuration;
    MapHandler hub{position, configuration};
    AppCore core;
    LogGuard guard;
};

// The whole core as the program wires it, over a map hub of its own, with its
// database and settings in a temporary folder and a guard on its log.
struct CoreFixture
{
    CoreFixture();

    QTemporaryDir dir;
    PositionHub position{*LocationHandler::instance()};
    MapConfiguration configuration;
    MapHandler hub{position, configuration};
    AppCore core{hub, dir.filePath("storage"), dir.filePath("settings.ini")};
    LogGuard guard{core.log()};
};
