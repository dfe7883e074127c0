/*
 * Builds the view side of the program in two steps. prepare() adds the widget module's import
 * path, registers the component types, and publishes the map hub, every core object and the
 * palette as context properties. load() then creates the main window. The order matters: the
 * window's bindings look these names up while it is being created.
 */
#include "AppStartup.h"

#include "AppCore.h"
#include "CountdownTimer.h"
#include "map/MapHandler.h"
#include "Palette.h"
#include "PaletteSwitch.h"
#include "QmlRegistration.h"
#include "WidgetLibraryLocator.h"

#include <QAudioDevice>
#include <QDebug>
#include <QMediaDevices>
#include <QQmlApplicationEngine>
#include <QQmlContext>

AppStartup::AppStartup() = default;
AppStartup::~AppStartup() = default;

bool AppStartup::start(QQmlApplicationEngine& engine, const QString& executableDirectory,
                       const QUrl& mainWindow, const QString& settingsFile)
{
    // prepare() must run first, or the main window would be created before the names its bindings
    // look up exist.
    prepare(engine, executableDirectory, settingsFile);
    return load(engine, mainWindow);
}

void AppStartup::prepare(QQmlApplicationEngine& engine, const QString& executableDirectory,
                         const QString& settingsFile)
{
    addWidgetLibraryImportPath(engine, executableDirectory);
    QQmlContext* context = engine.rootContext();
    QmlRegistration::registerTypes();

    MapHandler* mapHandler = MapHandler::instance();
    mapHandler->tileFolder(); // the read writes the current folder to the debug output
    context->setContextProperty(QStringLiteral("mapHandler"), mapHandler);

    m_core = std::make_unique<AppCore>(*mapHandler, engine.offlineStoragePath(), settingsFile);
    // A null default output device means no sound output, and CountdownTimer then logs the problem
    // instead of emitting playRequested.
    m_core->countdown().setAudioOutputCheck(
        [] { return !QMediaDevices::defaultAudioOutput().isNull(); });
    // Published before the window loads, under the names the core chooses.
    for (const auto& [name, object] : m_core->published()) {
        context->setContextProperty(name, object);
    }
    m_palette = std::make_unique<Palette>();
    PaletteSwitch& paletteSwitch = m_core->paletteSwitch();
    // The palette starts at the stored scheme and follows each later change. Because m_palette is
    // the connection's context object, the connection is dropped when the palette is destroyed.
    m_palette->setScheme(paletteSwitch.scheme());
    QObject::connect(&paletteSwitch, &PaletteSwitch::schemeChanged, m_palette.get(),
                     [this, &paletteSwitch] { m_palette->setScheme(paletteSwitch.scheme()); });
    context->setContextProperty(QStringLiteral("appPalette"), m_palette.get());
}

bool AppStartup::load(QQmlApplicationEngine& engine, const QUrl& mainWindow)
{
    engine.load(mainWindow);
    // engine.load() returns nothing, so an empty list of root objects is the only sign that the
    // main window could not be created.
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
    // The chosen directory goes to the debug output, so a widget module that cannot be found can
    // be traced.
    qDebug().noquote() << importDirectory;
    engine.addImportPath(importDirectory);
}
