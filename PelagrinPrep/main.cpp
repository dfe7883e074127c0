#include "WidgetLibraryLocator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTimer>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);

    const QString importDirectory =
        WidgetLibraryLocator::findImportDirectory(QCoreApplication::applicationDirPath());
    qDebug().noquote() << importDirectory;

    QQmlApplicationEngine engine;
    engine.addImportPath(importDirectory);

    const QUrl mainWindow(QStringLiteral("qrc:/PelagrinPrep/main.qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [mainWindow](QObject* object, const QUrl& url) {
            if (!object && url == mainWindow) {
                qCritical().noquote() << QStringLiteral("PelagrinPrep cannot start: the main "
                                                        "window could not be created from ") +
                                             url.toString();
                QTimer::singleShot(0, [] { QCoreApplication::exit(-1); });
            }
        },
        Qt::QueuedConnection);
    engine.load(mainWindow);
    return QGuiApplication::exec();
}
