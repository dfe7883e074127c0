#include "ObservationImporter.h"

#include "CsvRecordStream.h"
#include "ObservationExporter.h"
#include "ObservationRecordCheck.h"
#include "RecordTwins.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationSchema.h"
#include "store/SqliteStatement.h"
#include "store/SqlTransaction.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

namespace {

// Fields 5, 17, 20, 21, 34, 35 and 38 of a record: record, type, species, count,
// latitude, longitude and creation stamp, shown while importing.
const int shownFields[] = {4, 16, 19, 20, 33, 34, 37};

QString insertStatement()
{
    // Column names come from the column table, never from input. Records that share a key
    // were settled before (RecordTwins): a row the key's index still refuses ends the import
    // with its line, it never replaces another.
    const QStringList columns = ObservationSchema::columnsInCsvOrder();
    QStringList placeholders;
    placeholders.fill(QStringLiteral("?"), columns.size());
    return QStringLiteral("INSERT INTO observations (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

StoreResult atLine(int line, const QString& reason)
{
    return StoreResult::failure(QStringLiteral("line %1: ").arg(line) + reason);
}

// The statements of one batch, prepared on the handle of its transaction.
struct BatchStatements
{
    explicit BatchStatements(sqlite3* handle)
        : insert(handle, insertStatement()), savepoint(handle, QStringLiteral("SAVEPOINT record")),
          release(handle, QStringLiteral("RELEASE record")),
          rollback(handle, QStringLiteral("ROLLBACK TO record")),
          logEntry(handle, DiagnosticLog::entryInsertSql())
    {
    }

    StoreResult prepared() const
    {
        for (const SqliteStatement* statement :
             {&insert, &savepoint, &release, &rollback, &logEntry}) {
            if (!statement->ok()) {
                return StoreResult::failure(statement->error());
            }
        }
        return {};
    }

    SqliteStatement insert;
    SqliteStatement savepoint;
    SqliteStatement release;
    SqliteStatement rollback;
    SqliteStatement logEntry;
};

bool isNullField(const QString& field)
{
    return field == QLatin1String("null");
}

StoreResult checkFieldCount(const QStringList& fields, int line)
{
    const qsizetype expected = ObservationSchema::columns().size();
    if (fields.size() != expected) {
        return atLine(line,
                      QStringLiteral("%1 fields, %2 expected").arg(fields.size()).arg(expected));
    }
    return {};
}

// The CSV positions of the date and time a record moved to another second takes.
int csvPositionOf(const char* column)
{
    return ObservationSchema::column(QString::fromLatin1(column))->csvPosition;
}

// One record in a savepoint of its own, with its log entry and, for a record moved to
// another second, the note that says so.
StoreResult insertRecord(BatchStatements& statements, DiagnosticLog& log, const QStringList& fields,
                         int line, const QString& note)
{
    const StoreResult counted = checkFieldCount(fields, line);
    if (!counted.ok()) {
        return counted;
    }
    QString shown = QStringLiteral("inserting: ");
    for (const int index : shownFields) {
        if (index != shownFields[0]) {
            shown += QLatin1Char(',');
        }
        if (!isNullField(fields.at(index))) {
            shown += fields.at(index);
        }
    }
    StoreResult result = statements.savepoint.run();
    if (!result.ok()) {
        return atLine(line, result.error());
    }
    result = log.loggerWithin(statements.logEntry, QStringLiteral("INFO"), shown);
    if (result.ok() && !note.isEmpty()) {
        result = log.loggerWithin(statements.logEntry, QStringLiteral("WARNING"), note);
    }
    if (result.ok()) {
        for (int i = 0; i < fields.size(); ++i) {
            if (isNullField(fields.at(i))) {
                statements.insert.bindNull(i);
            } else {
                statements.insert.bindText(i, fields.at(i));
            }
        }
        result = statements.insert.run();
    }
    if (!result.ok()) {
        statements.rollback.run();
    }
    // Released in both cases: the batch goes on to its commit.
    statements.release.run();
    return result.ok() ? result : atLine(line, result.error());
}

// The line feeds of the file when it is UTF-8 text throughout, read a chunk at a time
// from the device's position on.
StoreValue<int> lineFeedsOfText(QIODevice& device, const QString& path)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QByteArray chunk;
    QString text;
    int lineFeeds = 0;
    for (;;) {
        chunk.resize(CsvRecordStream::chunkBytes);
        const qint64 got = device.read(chunk.data(), chunk.size());
        if (got < 0) {
            return StoreResult::failure(QStringLiteral("cannot read ") + path +
                                        QStringLiteral(": ") + device.errorString());
        }
        if (got == 0) {
            return lineFeeds;
        }
        chunk.truncate(got);
        lineFeeds += static_cast<int>(chunk.count('\n'));
        text.resize(decoder.requiredSpace(chunk.size()));
        decoder.appendToBuffer(text.data(), chunk);
        if (decoder.hasError()) {
            return StoreResult::failure(path + QStringLiteral(" is not UTF-8 text"));
        }
    }
}

} // namespace

ObservationImporter::ObservationImporter(ObservationDatabase& database, DiagnosticLog& log,
                                         ObservationExporter& exporter, QObject* parent)
    : QObject(parent), m_database(database), m_log(log), m_exporter(exporter)
{
}

StoreValue<int> ObservationImporter::failed(const StoreResult& result)
{
    m_log.logger(QStringLiteral("ERROR"), QStringLiteral("error in importCSV: ") + result.error());
    return result;
}

StoreResult ObservationImporter::checkRecords(QIODevice& device, const QString& path, int lines,
                                              RecordTwins& twins)
{
    // Every record is read and checked before anything is changed: a file of another kind
    // (another separator, another header) or with any record that cannot be imported as
    // it stands replaces nothing.
    const ObservationRecordCheck check;
    CsvRecordStream reader(device);
    QStringList fields;
    if (!reader.next(&fields)) {
        return reader.error().isEmpty()
                   ? StoreResult::failure(path + QStringLiteral(" holds no observations"))
                   : atLine(reader.recordLine(), reader.error());
    }
    QString problem = check.headerProblem(fields);
    if (!problem.isEmpty()) {
        return atLine(reader.recordLine(), problem);
    }
    int records = 0;
    while (reader.next(&fields)) {
        problem = check.recordProblem(fields);
        if (!problem.isEmpty()) {
            return atLine(reader.recordLine(), problem);
        }
        twins.addKey(fields);
        if (++records % batchSize == 0) {
            emit progress(reader.recordLine(), 2 * lines);
        }
    }
    if (!reader.error().isEmpty()) {
        return atLine(reader.recordLine(), reader.error());
    }
    return records > 0 ? StoreResult()
                       : StoreResult::failure(path + QStringLiteral(" holds no observations"));
}

StoreResult ObservationImporter::resolveTwins(QIODevice& device, RecordTwins& twins)
{
    // Read again for the records of the shared keys only; the file was found readable.
    CsvRecordStream reader(device);
    QStringList fields;
    reader.next(&fields); // the header
    while (reader.next(&fields)) {
        twins.addRecord(fields, reader.recordLine());
    }
    if (!reader.error().isEmpty()) {
        return atLine(reader.recordLine(), reader.error());
    }
    return twins.decide();
}

StoreValue<int> ObservationImporter::importCSV(const QString& path, const QString& backupFolder)
{
    m_backupPaths.clear();
    m_notes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failed(StoreResult::failure(QStringLiteral("cannot read ") + path +
                                           QStringLiteral(": ") + file.errorString()));
    }
    // The file is read a chunk at a time, three times from its start (UTF-8 check, check
    // of the header and every record, import) rather than held whole; one that cannot be read again
    // from its start (a pipe) is held whole.
    QBuffer held;
    if (file.isSequential()) {
        held.setData(file.readAll());
        held.open(QIODevice::ReadOnly);
    }
    QIODevice& device = file.isSequential() ? static_cast<QIODevice&>(held) : file;
    const StoreValue<int> lineFeeds = lineFeedsOfText(device, path);
    if (!lineFeeds.ok()) {
        return failed(lineFeeds.result());
    }
    device.seek(0);
    RecordTwins twins;
    const StoreResult readable = checkRecords(device, path, lineFeeds.value(), twins);
    if (!readable.ok()) {
        return failed(readable);
    }
    if (twins.found()) {
        device.seek(0);
        const StoreResult resolved = resolveTwins(device, twins);
        if (!resolved.ok()) {
            return failed(resolved);
        }
    }
    const StoreValue<QStringList> backup = m_exporter.exportCSV(backupFolder);
    if (!backup.ok()) {
        return failed(StoreResult::failure(
            QStringLiteral("the backup export failed, nothing was imported from ") + path));
    }
    m_backupPaths = backup.value();
    const StoreResult cleared = m_database.clearData();
    if (!cleared.ok()) {
        return failed(cleared);
    }
    device.seek(0);
    m_notes = twins.notes();
    const StoreValue<int> stored = insertRecords(device, lineFeeds.value(), twins);
    if (!stored.ok()) {
        return failed(stored.result());
    }
    m_log.logger(QStringLiteral("INFO"), QStringLiteral("imported: ") + path);
    return stored;
}

StoreValue<int> ObservationImporter::insertRecords(QIODevice& device, int lines,
                                                   const RecordTwins& twins)
{
    static const int datePosition = csvPositionOf("date");
    static const int timePosition = csvPositionOf("time");
    CsvRecordStream reader(device);
    QStringList fields;
    reader.next(&fields); // the header, checked before anything was changed
    int stored = 0;
    bool more = true;
    StoreResult recordFailure;
    while (more && recordFailure.ok()) {
        int inBatch = 0;
        const StoreResult batch =
            SqlTransaction::run(m_database.dbGetHandle(), [&](QSqlDatabase& db) {
                BatchStatements statements(SqliteStatement::handleOf(db));
                const StoreResult prepared = statements.prepared();
                if (!prepared.ok()) {
                    return prepared;
                }
                while (inBatch < batchSize) {
                    if (!reader.next(&fields)) {
                        more = false;
                        if (!reader.error().isEmpty()) {
                            recordFailure = atLine(reader.recordLine(), reader.error());
                        }
                        break;
                    }
                    const int line = reader.recordLine();
                    const RecordTwins::Treatment* treatment = twins.treatmentOf(line);
                    if (treatment && treatment->kind == RecordTwins::Treatment::Kind::Skip) {
                        // A copy: its note is all that is written, and it is not counted.
                        recordFailure = m_log.loggerWithin(
                            statements.logEntry, QStringLiteral("WARNING"), treatment->note);
                        if (!recordFailure.ok()) {
                            recordFailure = atLine(line, recordFailure.error());
                            break;
                        }
                        continue;
                    }
                    if (treatment) {
                        fields[datePosition] = treatment->date;
                        fields[timePosition] = treatment->time;
                    }
                    recordFailure = insertRecord(statements, m_log, fields, line,
                                                 treatment ? treatment->note : QString());
                    if (!recordFailure.ok()) {
                        break;
                    }
                    ++inBatch;
                }
                // The records before a bad one are committed with their log entries.
                return StoreResult();
            });
        if (!batch.ok()) {
            return StoreResult::failure(QStringLiteral("%1 records stored, then: ").arg(stored) +
                                        batch.error());
        }
        stored += inBatch;
        emit progress(lines + reader.recordLine(), 2 * lines);
    }
    if (!recordFailure.ok()) {
        return StoreResult::failure(recordFailure.error() +
                                    QStringLiteral(" (%1 records before it stored)").arg(stored));
    }
    return stored;
}
