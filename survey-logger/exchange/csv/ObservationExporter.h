#pragma once

#include "store/DatabaseConnection.h"
#include "store/StoreValue.h"

#include <functional>
#include <QDateTime>
#include <QFile>
#include <QStringList>

class AppSettings;
class DiagnosticLog;

// Writes an export: three CSV files (settings, every observation row, every log
// row) sharing one time stamp in their names, into the export folder. Each file is
// written as a new file, the rows in chunks as they are read: when a name is taken (two exports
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
    using FileFiller = std::function<StoreResult(QFile& file)>;
    // Creates path as a new file and fills it; a file that could not be filled whole
    // is removed.
    StoreResult writeNewFile(const QString& path, const FileFiller& fill) const;
    static StoreResult writeText(QFile& file, const QByteArray& bytes);
    // The header, then the rows of sql as CSV lines, written in chunks.
    StoreResult writeRows(QFile& file, const QByteArray& header, const QString& sql) const;
    StoreResult writeObservations(QFile& file) const;
    StoreResult writeLog(QFile& file) const;

    DatabaseConnection m_connection;
    DiagnosticLog& m_log;
    const AppSettings& m_settings;
    std::function<QDateTime()> m_now;
};
