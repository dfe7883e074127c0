#pragma once

#include <memory>
#include <QString>
#include <QUrl>

class AppCore;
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

    // Returns false, after a line on the debug output, when the main window could
    // not be created. The core's settings come from settingsFile when one is given.
    bool start(QQmlApplicationEngine& engine, const QString& executableDirectory,
               const QUrl& mainWindow = mainWindowUrl(), const QString& settingsFile = QString());

    AppCore* core() const { return m_core.get(); }

private:
    void addWidgetLibraryImportPath(QQmlApplicationEngine& engine,
                                    const QString& executableDirectory);

    std::unique_ptr<AppCore> m_core;
};
