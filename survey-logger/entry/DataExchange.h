#pragma once

#include "store/StoreResult.h"

#include <QObject>
#include <QString>
#include <QStringList>

class DiagnosticLog;
class GridDataModel;
class ObservationDatabase;
class ObservationExporter;
class ObservationImporter;
class ObservationLifecycle;
class ObservationModel;
class TrackLogger;

// The Data menu's work for the views: export, import of an observations file, and
// clearing all data. Nothing is cleared or replaced unless its backup export was
// written. Progress and outcomes come back as signals for the dialogs.
class DataExchange : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)

public:
    struct Parts
    {
        ObservationDatabase& database;
        ObservationExporter& exporter;
        ObservationImporter& importer;
        ObservationModel& observations;
        ObservationLifecycle& lifecycle;
        GridDataModel& grid;
        TrackLogger& track;
        DiagnosticLog& log;
    };

    explicit DataExchange(const Parts& parts, QObject* parent = nullptr);

    bool importing() const { return m_importing; }

    // The local path of a file picker's URL.
    Q_INVOKABLE static QString importPathFromUrl(const QString& url);
    // The folder the import picker opens in, as a file URL: that of the last file imported,
    // or the data folder.
    Q_INVOKABLE static QString importStartFolder(const QString& lastImportPath);

    // Writes the three export files and says where in the status line; false when they
    // could not all be written (logged).
    Q_INVOKABLE bool exportCSV();
    // "exported CSV to <folder>: <file>, <file>, <file>" for the written paths.
    static QString exportedNote(const QStringList& paths);
    // Replaces the observations with those of the file at path (a local path). After an
    // import today's list, the map's markers and track and the review grid show the stored
    // rows at once.
    Q_INVOKABLE bool importCSV(const QString& path);
    // Exports, then clears the observations and re-creates the database, empties
    // today's list and the map's drawings. Does not clear when the export failed.
    Q_INVOKABLE bool clearAllData();

signals:
    void importingChanged();
    // done of total lines of the file read.
    void importProgress(int done, int total);
    // The import ended: stored records, or the error text; either way, where the backup
    // export of the data before went, or that nothing was changed.
    void importFinished(bool ok, const QString& message);
    // The review grid should be reloaded and the record chooser opened.
    void chooseRecordsRequested();

private:
    void setImporting(bool importing);
    // Where the last import's backup went, for the user.
    QString backupNote() const;
    // Today's list, the map's drawings and the review grid read again from the database.
    void reloadViews();

    Parts m_parts;
    bool m_importing = false;
};
