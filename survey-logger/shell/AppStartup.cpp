#include "AppStartup.h"

#include "AppSettings.h"
#include "DiagnosticLog.h"
#include "QmlRegistration.h"
#include "WidgetLibraryLocator.h"
#include "position/MapHandler.h"
#include "store/ObservationDatabase.h"

#include <QDebug>
#include <QQmlApplicationEngine>
#include <QQmlContext>

AppStartup::AppStartup() = default;
AppStartup::~AppStartup() = default;

bool AppStartup::start(QQmlApplicationEngine& engine, const QString& executableDirectory,
                       const QUrl& mainWindow)
{
    addWidgetLibraryImportPath(engine, executableDirectory);
    QQmlContext* context = engine.rootContext();
    QmlRegistration::registerTypes();

    MapHandler* mapHandler = MapHandler::instance();
    mapHandler->tileFolder(); // the read writes the current folder to the debug output
    context->setContextProperty(QStringLiteral("mapHandler"), mapHandler);

    createCore(engine.offlineStoragePath());
    context->setContextProperty(QStringLiteral("diagnosticLog"), m_log.get());
    context->setContextProperty(QStringLiteral("observationDatabase"), m_database.get());
    context->setContextProperty(QStringLiteral("appSettings"), m_settings.get());

    engine.load(mainWindow);
    if (engine.rootObjects().isEmpty()) {
        qCritical().noquote() << QStringLiteral("Pelagrin cannot start: the main window could "
                                                "not be created from ") +
                                     mainWindow.toString();
        return false;
    }
    return true;
}

void AppStartup::addWidgetLibraryImportPath(QQmlApplicationEngine& engine,
                                            const QString& executableDirectory)
{
    const QString importDirectory = WidgetLibraryLocator::findImportDirectory(executableDirectory);
    qDebug().noquote() << importDirectory;
    engine.addImportPath(importDirectory);
}

void AppStartup::createCore(const QString& offlineStoragePath)
{
    const DatabaseConnection connection(offlineStoragePath);
    m_log = std::make_unique<DiagnosticLog>(connection);
    m_database = std::make_unique<ObservationDatabase>(connection, *m_log);
    m_settings = std::make_unique<AppSettings>();
    QObject::connect(m_database.get(), &ObservationDatabase::dataCleared, m_settings.get(),
                     [settings = m_settings.get()] { settings->setRecord(0); });
}
