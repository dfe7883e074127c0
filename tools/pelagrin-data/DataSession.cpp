/*
 * Builds the objects for one pelagrin-data run over a database file and opens it for reading or
 * for import. The constructor builds settings, connection, log, store, exporter and importer in
 * member order, each from the ones before it. It also connects the store's dataCleared signal to
 * handOffRecordNumbers, so the record counter follows what is stored. Both factory functions check
 * the file's kind first. They return null, with the reason in error, when that check or the
 * opening fails.
 */
#include "DataSession.h"

#include "DataCommand.h"
#include "store/DatabaseFileCheck.h"
#include "store/RecordCounter.h"

#include <QFileInfo>
#include <QTextStream>

std::unique_ptr<AppSettings> DataSession::settingsFor(const QString& database,
                                                      const QTemporaryDir& scratch)
{
    if (DataCommand::isProgramDatabase(database)) {
        // The program's own database uses the default-constructed settings, which are the
        // program's.
        return std::make_unique<AppSettings>();
    }
    // Any other database gets an ini file in the scratch folder, which disappears with the
    // session; its export folder is the database's folder.
    auto settings = std::make_unique<AppSettings>(scratch.filePath(QStringLiteral("settings.ini")));
    settings->setExportDirName(QFileInfo(database).absolutePath());
    return settings;
}

// Members are built in declaration order, and scratch is declared before settings, so the folder
// exists when settingsFor puts settings.ini in it.
DataSession::DataSession(const QString& database, bool readOnly)
    : settings(settingsFor(database, scratch)),
      connection(readOnly ? DatabaseConnection::ofFileForReading(database)
                          : DatabaseConnection::ofFile(database)),
      log(connection), store(connection, log), exporter(connection, log, *settings),
      importer(store, log, exporter)
{
    // As in the program: once the observations are cleared the record numbers go on after
    // the highest stored (0 for the empty table).
    QObject::connect(&store, &ObservationDatabase::dataCleared, settings.get(),
                     [this] { handOffRecordNumbers(); });
}

std::unique_ptr<DataSession> DataSession::openForReading(const QString& database, QString* error)
{
    *error = DatabaseFileCheck::refusalToRead(database);
    if (!error->isEmpty()) {
        return nullptr;
    }
    auto session = std::make_unique<DataSession>(database, true);
    // The read-only connection is opened directly; a failure reports only the path.
    if (!session->connection.open().ok()) {
        *error = QStringLiteral("cannot open the database ") + database;
        return nullptr;
    }
    return session;
}

std::unique_ptr<DataSession> DataSession::openForImport(const QString& database, QString* error)
{
    const DatabaseFileCheck::Verdict verdict = DatabaseFileCheck::of(database);
    using Kind = DatabaseFileCheck::Kind;
    // Only a current Pelagrin database, an older one or an empty file is accepted; for any other
    // kind, the verdict's reason is passed on.
    if (verdict.kind != Kind::Pelagrin && verdict.kind != Kind::OlderPelagrin &&
        verdict.kind != Kind::Empty) {
        *error = verdict.reason;
        return nullptr;
    }
    auto session = std::make_unique<DataSession>(database, false);
    // An import session is opened through store.dbInit, not connection.open.
    if (!session->store.dbInit().ok()) {
        *error = QStringLiteral("cannot open the database ") + database;
        return nullptr;
    }
    return session;
}

void DataSession::handOffRecordNumbers()
{
    // A failed read is only reported on standard error; the command carries on.
    const StoreResult read = RecordCounter(*settings, store).continueAfterStored();
    if (!read.ok()) {
        QTextStream(stderr) << "pelagrin-data: error reading the last record number: "
                            << read.error() << Qt::endl;
    }
}
