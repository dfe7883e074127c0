/*
 * Runs the Data menu's export, import and clearing against the database, then refreshes the views.
 * An import is one blocking call into the importer. The importing property brackets that call, and
 * the importer's progress signal keeps the window painting meanwhile. Only a stored import reloads
 * today's list, the map, the track and the grid; the importer's notes and backup paths then become
 * the importFinished message. Clearing writes an export first and goes on only when that export
 * succeeded.
 */
#include "DataExchange.h"

#include "exchange/csv/ObservationExporter.h"
#include "exchange/csv/ObservationImporter.h"
#include "GridDataModel.h"
#include "ObservationLifecycle.h"
#include "ObservationModel.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/PickedPath.h"
#include "store/PlatformPaths.h"
#include "TextFormats.h"
#include "TrackLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

DataExchange::DataExchange(const Parts& parts, QObject* parent) : QObject(parent), m_parts(parts)
{
    // Progress is emitted while importCSV's own call is still running, so repaints have to be
    // pumped from here or the window would stay frozen until the import ends.
    connect(&parts.importer, &ObservationImporter::progress, this, [this](int done, int total) {
        emit importProgress(done, total);
        // Between two batches no transaction is open: the window may repaint. Input
        // waits, so that nothing is keyed into a half-imported table.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

QString DataExchange::importPathFromUrl(const QString& url)
{
    return PickedPath::fromUrl(url);
}

QString DataExchange::importStartFolder(const QString& lastImportPath)
{
    const QString folder = PickedPath::folderUrlOf(lastImportPath);
    // With no earlier import the folder comes back empty and the picker opens at the platform's
    // default file location instead.
    return folder.isEmpty() ? PlatformPaths::defaultFileUrl(QString()) : folder;
}

bool DataExchange::exportCSV()
{
    // A failure is logged by the exporter itself.
    const StoreValue<QStringList> written = m_parts.exporter.exportCSV();
    if (written.ok()) {
        m_parts.log.logger(QStringLiteral("INFO"), exportedNote(written.value()));
    }
    return written.ok();
}

QString DataExchange::exportedNote(const QStringList& paths)
{
    // The files of one export lie in one folder: named once, then the file names.
    QStringList names;
    for (const QString& path : paths) {
        names << QFileInfo(path).fileName();
    }
    // With no paths both the folder and the name list are empty, giving "exported CSV to : ".
    const QString folder = paths.isEmpty()
                               ? QString()
                               : QDir::toNativeSeparators(QFileInfo(paths.first()).absolutePath());
    return QStringLiteral("exported CSV to %1: %2").arg(folder, names.join(QStringLiteral(", ")));
}

void DataExchange::setImporting(bool importing)
{
    if (importing != m_importing) {
        m_importing = importing;
        emit importingChanged();
    }
}

bool DataExchange::importCSV(const QString& path)
{
    // A view bound to importing sees true only while the importer's call runs.
    setImporting(true);
    const StoreValue<int> stored = m_parts.importer.importCSV(path);
    setImporting(false);
    // On failure nothing is reloaded, but the message still says whether a backup was written.
    if (!stored.ok()) {
        emit importFinished(false, stored.error() + QStringLiteral("\n") + backupNote());
        return false;
    }
    reloadViews();
    // Records that shared date, time and type with another are named with what became of them.
    QString notes;
    for (const QString& note : m_parts.importer.notes()) {
        notes += note + QLatin1Char('\n');
    }
    // importFinished is emitted before chooseRecordsRequested, so the result dialog is told first.
    emit importFinished(true, QStringLiteral("%1 records imported.\n").arg(stored.value()) + notes +
                                  backupNote());
    emit chooseRecordsRequested();
    return true;
}

void DataExchange::reloadViews()
{
    // The list model and the map's drawings are emptied before the rows are read again, so records
    // the import replaced leave no row or marker behind.
    m_parts.observations.clear();
    emit m_parts.lifecycle.clearGraphics();
    m_parts.lifecycle.getAllObservations();
    m_parts.track.reloadTrack();
    // Today's date parts are joined with hyphens into one date string; the grid's input model gets
    // that day before the grid's rows are read.
    const QString today = TextFormats::getTodayISO8601().join(QLatin1Char('-'));
    m_parts.grid.setEditDataInputModel(today);
    m_parts.grid.getAllData(today);
}

QString DataExchange::backupNote() const
{
    const QStringList backup = m_parts.importer.backupPaths();
    if (backup.isEmpty()) {
        return QStringLiteral("Nothing was changed; no backup was written.");
    }
    return QStringLiteral("The data before the import were saved in ") +
           QFileInfo(backup.value(1)).absolutePath() + QLatin1Char('.');
}

bool DataExchange::clearAllData()
{
    // This export is the backup: if it cannot be written, nothing is deleted.
    const StoreValue<QStringList> exported = m_parts.exporter.exportCSV();
    if (!exported.ok()) {
        m_parts.log.logger(QStringLiteral("INFO"),
                           QStringLiteral("clearDataDialog, couldn't export data, not deleting: ") +
                               exported.error());
        return false;
    }
    // Both log their own failures.
    if (!m_parts.database.clearData().ok() || !m_parts.database.recreateDatabase().ok()) {
        return false;
    }
    m_parts.observations.clear();
    emit m_parts.lifecycle.clearGraphics();
    return true;
}
