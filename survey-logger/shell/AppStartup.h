#pragma once

#include <memory>
#include <QString>
#include <QUrl>

class AppCore;
class Palette;
class QQmlApplicationEngine;

// The composition root of Pelagrin: finds the shared widget module, registers the
// component types, creates the core once, publishes it to the views and loads the
// main window. It holds no logic of its own.
class AppStartup
{
public:
    AppStartup();
    ~AppStartup();

    static QUrl mainWindowUrl() { return QUrl(QStringLiteral("qrc:/gui/main.qml")); }

    // prepare() and then load(). Returns false, after a line on the debug output, when
    // the main window could not be created.
    bool start(QQmlApplicationEngine& engine, const QString& executableDirectory,
               const QUrl& mainWindow = mainWindowUrl(), const QString& settingsFile = QString());
    // Finds the widget module, registers the component types, publishes the map hub,
    // and creates and publishes the core. The core's settings come from settingsFile
    // when one is given.
    void prepare(QQmlApplicationEngine& engine, const QString& executableDirectory,
                 const QString& settingsFile = QString());
    // Loads the main window, which runs the start-up work. Returns false, after a
    // line on the debug output, when the window could not be created.
    bool load(QQmlApplicationEngine& engine, const QUrl& mainWindow = mainWindowUrl());

    AppCore* core() const { return m_core.get(); }
    Palette* palette() const { return m_palette.get(); }

private:
    void addWidgetLibraryImportPath(QQmlApplicationEngine& engine,
                                    const QString& executableDirectory);

    std::unique_ptr<AppCore> m_core;
    // The views' colours, in the scheme the core's palette switch chooses.
    std::unique_ptr<Palette> m_palette;
};
