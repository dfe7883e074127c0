#pragma once

#include <QString>
#include <QUrl>
#include <memory>

class AppSettings;
class DiagnosticLog;
class ObservationDatabase;
class QQmlApplicationEngine;

// The composition root of Pelagrin: finds the shared widget module, registers the
// component types, creates the core objects once, publishes them to the views and
// loads the main window. It holds no logic of its own.
class AppStartup
{
public:
    AppStartup();
    ~AppStartup();

    static QUrl mainWindowUrl() { return QUrl(QStringLiteral("qrc:/gui/main.qml")); }

    // Returns false, after a line on the debug output, when the main window could
    // not be created.
    bool start(QQmlApplicationEngine& engine, const QString& executableDirectory,
               const QUrl& mainWindow = mainWindowUrl());

    DiagnosticLog* diagnosticLog() const { return m_log.get(); }
    ObservationDatabase* observationDatabase() const { return m_database.get(); }
    AppSettings* appSettings() const { return m_settings.get(); }

private:
    void addWidgetLibraryImportPath(QQmlApplicationEngine& engine,
                                    const QString& executableDirectory);
    void createCore(const QString& offlineStoragePath);

    std::unique_ptr<DiagnosticLog> m_log;
    std::unique_ptr<ObservationDatabase> m_database;
    std::unique_ptr<AppSettings> m_settings;
};
