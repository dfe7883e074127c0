#include "shell/AppStartup.h"
#include "store/AppIdentity.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    AppIdentity::apply();

    // The core objects outlive the engine and the views bound to them.
    AppStartup startup;
    QQmlApplicationEngine engine;
    if (!startup.start(engine, QCoreApplication::applicationDirPath())) {
        return 1;
    }
    return QGuiApplication::exec();
}
