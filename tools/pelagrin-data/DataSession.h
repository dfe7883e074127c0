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
    // The session of an existing database file, opened; nothing, with the reason, when
    // there is no such file or it cannot be opened.
    static std::unique_ptr<DataSession> open(const QString& database, QString* error);

    explicit DataSession(const QString& database);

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
