#pragma once

#include "StoreValue.h"

#include <QObject>
#include <QString>
#include <QStringList>

class DiagnosticLog;
class QIODevice;
class ObservationDatabase;
class ObservationExporter;

// Replaces every observation row with the records of an observations CSV file (the
// format of an export): first a backup export, then the table is cleared and the
// records are inserted in file order, each replacing a row of the same date, time
// and type. Nothing is changed when the file cannot be read, is not UTF-8 text, holds
// no record, when its header is not the observations header, when its first record
// cannot be read as 40 fields, or when the backup fails. A bad record (malformed, not 40 fields,
// refused by the database) ends the import with "error in importCSV: " and its line number; the
// records before it stay stored. Records are written in transactions of many, one savepoint each,
// with their "inserting: " log entries inside the same savepoint. The file is read a chunk at a
// time, never held whole.
class ObservationImporter : public QObject
{
    Q_OBJECT

public:
    // Records written per transaction.
    static constexpr int batchSize = 500;

    ObservationImporter(ObservationDatabase& database, DiagnosticLog& log,
                        ObservationExporter& exporter, QObject* parent = nullptr);

    // Imports the file at path; the backup goes into backupFolder, or into the export
    // folder of the settings when empty. Returns the number of records stored.
    StoreValue<int> importCSV(const QString& path, const QString& backupFolder = QString());

signals:
    // done of total lines of the file have been read.
    void progress(int done, int total);

private:
    static StoreResult probe(QIODevice& device, const QString& path);
    StoreValue<int> insertRecords(QIODevice& device, int lines);
    StoreValue<int> failed(const StoreResult& result);

    ObservationDatabase& m_database;
    DiagnosticLog& m_log;
    ObservationExporter& m_exporter;
};
