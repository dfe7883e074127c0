#pragma once

#include "DatabaseConnection.h"
#include "StoreValue.h"

#include <functional>
#include <QDateTime>
#include <QStringList>

class AppSettings;
class DiagnosticLog;

// Writes an export: three CSV files (settings, every observation row, every log
// row) sharing one time stamp in their names, into the export folder. Each file is
// built whole in memory and written as a new file: when a name is taken (two exports
// within one second) all three get "_2", "_3", ... before ".csv". Every write is
// checked; a failure is logged as "error in exportCSV: " and the reason, and
// returned, so that nothing is cleared or replaced without its backup.
class ObservationExporter
{
public:
    ObservationExporter(const DatabaseConnection& connection, DiagnosticLog& log,
                        const AppSettings& settings);

    // The clock of the file names; tests set their own.
    void setClock(std::function<QDateTime()> now);

    // Exports into folder, or into the settings' export folder when empty. Returns the
    // paths of the settings, observations and log files.
    StoreValue<QStringList> exportCSV(const QString& folder = QString());

    // The settings file's text: "setting,value" and twenty lines.
    static QString settingsText(const AppSettings& settings);

private:
    StoreValue<QStringList> freeNames(const QString& folder) const;
    StoreValue<QString> observationsText() const;
    StoreValue<QString> logText() const;
    StoreResult writeNewFile(const QString& path, const QString& text) const;

    DatabaseConnection m_connection;
    DiagnosticLog& m_log;
    const AppSettings& m_settings;
    std::function<QDateTime()> m_now;
};
