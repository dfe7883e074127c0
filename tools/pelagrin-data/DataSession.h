#pragma once

#include "exchange/csv/ObservationExporter.h"
#include "exchange/csv/ObservationImporter.h"
#include "store/AppSettings.h"
#include "store/DatabaseConnection.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <memory>
#include <QTemporaryDir>

// The core objects of one run over an existing database file. On the program's own
// database they work with the program's settings (after an import the record number goes
// on from the highest one imported, as in the program); on any other database with
// settings of their own, built-in values whose export folder is the database's folder, so
// that a run on a copy of a cruise neither reads nor changes the settings of the survey in
// progress.
class DataSession
{
public:
    // The session of a database that is only read (every command but import): nothing,
    // with a one-line reason, unless the file is a Pelagrin database (DatabaseFileCheck);
    // opened read-only, so that the file stays byte for byte as it was.
    static std::unique_ptr<DataSession> openForReading(const QString& database, QString* error);
    // The session of a database that import changes: a Pelagrin database (one of an older
    // release is brought up to date) or an empty file, which becomes one; nothing, with the
    // reason, for any other file.
    static std::unique_ptr<DataSession> openForImport(const QString& database, QString* error);

    DataSession(const QString& database, bool readOnly);

    // The counter continues after the highest number stored; a failed read is reported on
    // standard error and leaves it as it was.
    void handOffRecordNumbers();

    QTemporaryDir scratch;
    std::unique_ptr<AppSettings> settings;
    DatabaseConnection connection;
    DiagnosticLog log;
    ObservationDatabase store;
    ObservationExporter exporter;
    ObservationImporter importer;

private:
    static std::unique_ptr<AppSettings> settingsFor(const QString& database,
                                                    const QTemporaryDir& scratch);
};
