// The child of tst_KillDuringEntry: starts the logger's core on the given storage folder
// and settings file, takes one fix, then keys observations as fast as it can until it is
// killed. After every observation the core reports stored it prints one line,
// "stored <date> <time> <record>", and flushes it.
#include "entry/HotkeyEngine.h"
#include "entry/ObservationLifecycle.h"
#include "map/MapConfiguration.h"
#include "map/MapHandler.h"
#include "position/LocationHandler.h"
#include "position/PositionHub.h"
#include "shell/AppCore.h"
#include "store/AppSettings.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDateTime>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: KillDuringEntryChild STORAGE-FOLDER SETTINGS-FILE\n");
        return 2;
    }
    PositionHub position(*LocationHandler::instance());
    MapConfiguration mapConfiguration;
    MapHandler hub(position, mapConfiguration);
    AppCore core(hub, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    core.runStartupWork();
    LocationHandler::Location fix;
    fix.latitude = 57.1;
    fix.longitude = -170.2;
    fix.timestamp = QDateTime::currentSecsSinceEpoch();
    LocationHandler::instance()->locationReceived(fix);

    QString storedAt;
    QObject::connect(&core.lifecycle(), &ObservationLifecycle::displayObservationPoint,
                     [&storedAt](const QString&, const QString&, const QString&, const QString&,
                                 const QString&,
                                 const QString& timestamp) { storedAt = timestamp; });
    HotkeyEngine& keys = core.hotkeyEngine();
    for (;;) {
        keys.processKey(QStringLiteral("Ctrl+1"));
        const int record = core.settings().record();
        keys.processKey(QStringLiteral("3"));
        storedAt.clear();
        keys.processKey(QStringLiteral("Return"));
        if (!core.lifecycle().saveFailed() && !storedAt.isEmpty()) {
            std::printf("stored %s %d\n", qPrintable(storedAt), record);
            std::fflush(stdout);
        }
        QCoreApplication::processEvents(); // timers: the settings file, held log entries
    }
}
