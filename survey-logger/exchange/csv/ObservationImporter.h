#pragma once

#include "store/StoreValue.h"

#include <QObject>
#include <QString>
#include <QStringList>

class DiagnosticLog;
class QIODevice;
class ObservationDatabase;
class ObservationExporter;
class RecordTwins;

// Replaces every observation row with the records of an observations CSV file (the
// format of an export): first every record is read and checked, then a backup export is
// written, then the table is cleared and the records are inserted in file order. Nothing is
// changed (no backup, no clearing) when the file cannot be read, is not UTF-8 text, holds no
// record, when its header is not the observations header, or when any record is malformed, has
// not 40 fields, or has a value its column cannot hold (ObservationRecordCheck); the refusal names
// the line and the reason. Records that share date, time and type (the key of a row) are never
// merged (RecordTwins): a copy of an earlier record is stored once, a "USER" record moves on to
// the next free second as keyed entry moves it, and two differing "GPS" or "DEL" records of one
// second refuse the file naming both lines; each record treated so is noted in the log and in
// notes(). Nothing is changed either when the backup fails. A record the database refuses after
// all (a full disk) ends the import with its line number; the backup holds the rows before.
// Records are written in transactions of many, one savepoint each, with their "inserting: " log
// entries inside the same savepoint. The file is read a chunk at a time, never held whole.
class ObservationImporter : public QObject
{
    Q_OBJECT

public:
    // Records written per transaction.
    static constexpr int batchSize = 5000;

    ObservationImporter(ObservationDatabase& database, DiagnosticLog& log,
                        ObservationExporter& exporter, QObject* parent = nullptr);

    // Imports the file at path; the backup goes into backupFolder, or into the export
    // folder of the settings when empty. Returns the number of records stored.
    StoreValue<int> importCSV(const QString& path, const QString& backupFolder = QString());
    // The settings, observations and log files of the backup the last import wrote; empty
    // when it wrote none.
    QStringList backupPaths() const { return m_backupPaths; }
    // What the last import did with records that share date, time and type with another:
    // one note a record, by line; empty when no record did.
    QStringList notes() const { return m_notes; }

signals:
    // done of total steps: each line of the file is read twice, to check it and to import it.
    void progress(int done, int total);

private:
    StoreResult checkRecords(QIODevice& device, const QString& path, int lines, RecordTwins& twins);
    StoreResult resolveTwins(QIODevice& device, RecordTwins& twins);
    StoreValue<int> insertRecords(QIODevice& device, int lines, const RecordTwins& twins);
    StoreValue<int> failed(const StoreResult& result);

    ObservationDatabase& m_database;
    DiagnosticLog& m_log;
    ObservationExporter& m_exporter;
    QStringList m_backupPaths;
    QStringList m_notes;
};
