/*
 * Runs the import command. It opens the database for import and has the session's importer replace
 * the observations with FILE's records, writing a backup into --backup-dir first. It then reports
 * the count, the importer's notes and where the backup went, or, on failure, the error together
 * with the backup's fate.
 */
#include "ImportCommand.h"

#include "DataCommand.h"
#include "DataSession.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

int ImportCommand::run(const QCommandLineParser& parser, const QStringList& arguments,
                       const QString& database)
{
    // main runs import only with exactly two positional arguments, so index 1 always exists.
    const QString file = arguments.at(1);
    QString error;
    const std::unique_ptr<DataSession> session = DataSession::openForImport(database, &error);
    if (!session) {
        return DataCommand::fail(error);
    }
    const StoreValue<int> stored =
        session->importer.importCSV(file, parser.value(QStringLiteral("backup-dir")));
    // Also after a failed import: a failure while storing leaves the records before it.
    session->handOffRecordNumbers();
    // An empty list of backup paths is read as nothing having been changed. The note is built
    // before the success test so that a failure message carries it too.
    const QStringList backup = session->importer.backupPaths();
    const QString backupNote =
        backup.isEmpty()
            ? QStringLiteral("nothing was changed, no backup was written")
            : QStringLiteral("backup written to ") + QFileInfo(backup.value(1)).absolutePath();
    if (!stored.ok()) {
        return DataCommand::fail(QStringLiteral("import of ") + file + QStringLiteral(" failed: ") +
                                 stored.error() + QStringLiteral("; ") + backupNote);
    }
    QTextStream out(stdout);
    out << "stored " << stored.value() << " records from " << file << Qt::endl;
    // Records that shared date, time and type with another: what became of each.
    for (const QString& note : session->importer.notes()) {
        out << note << Qt::endl;
    }
    out << backupNote << Qt::endl;
    return 0;
}
