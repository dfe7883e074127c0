#include "shell/AppStartup.h"
#include "shell/SingleInstance.h"
#include "store/AppIdentity.h"

#include <cstdio>
#include <QGuiApplication>
#include <QQmlApplicationEngine>

namespace {

// Tells the user on the terminal and in a small window that another Pelagrin runs;
// ends when the window is closed.
int reportAlreadyRunning(const SingleInstance& instance)
{
    std::fprintf(stderr, "%s\n", qPrintable(instance.error()));
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("message"), instance.error()}});
    engine.load(QUrl(QStringLiteral("qrc:/gui/AlreadyRunningWindow.qml")));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    QGuiApplication::exec();
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    AppIdentity::apply();

    SingleInstance instance;
    if (!instance.acquire()) {
        return reportAlreadyRunning(instance);
    }

    // The core objects outlive the engine and the views bound to them.
    AppStartup startup;
    QQmlApplicationEngine engine;
    if (!startup.start(engine, QCoreApplication::applicationDirPath())) {
        return 1;
    }
    return QGuiApplication::exec();
}
