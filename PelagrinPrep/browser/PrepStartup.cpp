/*
 * Owns the objects the QML window uses and publishes them to an engine before it loads the main
 * window. The palette is set from the palette choice at construction and again on each
 * schemeChanged.
 */
#include "PrepStartup.h"

#include "UsgsTileProvider.h"
#include "WidgetLibraryLocator.h"

#include <QDebug>
#include <QQmlApplicationEngine>
#include <QQmlContext>

const QUrl PrepStartup::mainWindow(QStringLiteral("qrc:/PelagrinPrep/main.qml"));

PrepStartup::PrepStartup(const TileService& service) : m_service(service), m_tileManager(service)
{
    m_palette.setScheme(m_paletteChoice.scheme());
    QObject::connect(&m_paletteChoice, &PrepPaletteChoice::schemeChanged, &m_palette,
                     [this] { m_palette.setScheme(m_paletteChoice.scheme()); });
}

bool PrepStartup::load(QQmlApplicationEngine& engine, const QString& executableDirectory)
{
    const QString importDirectory = WidgetLibraryLocator::findImportDirectory(executableDirectory);
    qDebug().noquote() << importDirectory;
    // The engine owns the provider, which keeps a reference to m_serviceStatus, so this object
    // must outlive the engine's image loading.
    engine.addImageProvider(QLatin1String(UsgsTileProvider::id),
                            new UsgsTileProvider(m_service, m_serviceStatus));
    engine.rootContext()->setContextProperty(QStringLiteral("tileManager"), &m_tileManager);
    engine.rootContext()->setContextProperty(QStringLiteral("browserGeometry"), &m_geometry);
    engine.rootContext()->setContextProperty(QStringLiteral("tileServiceStatus"), &m_serviceStatus);
    engine.rootContext()->setContextProperty(QStringLiteral("paletteChoice"), &m_paletteChoice);
    engine.rootContext()->setContextProperty(QStringLiteral("appPalette"), &m_palette);
    engine.addImportPath(importDirectory);
    engine.load(mainWindow);
    // The context properties and import path are set before load so that the window finds them; a
    // load that made no root object counts as failure.
    return !engine.rootObjects().isEmpty();
}
