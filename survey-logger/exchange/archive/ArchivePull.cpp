#include "ArchivePull.h"

#include "ArchiveConnection.h"
#include "ArchiveSchema.h"
#include "store/ObservationSchema.h"
#include "store/SqliteStatement.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

using ValueType = ObservationSchema::ValueType;
constexpr int rowsPerFetch = 5000;

// A logger column read back as the logger writes it.
QString asLoggerText(const ArchiveConnection& archive, const ObservationSchema::Column& column)
{
    const QString name = archive.identifier(QString::fromLatin1(column.name));
    switch (ObservationSchema::valueType(column)) {
    case ValueType::Date:
        return QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(name);
    case ValueType::Time:
        return QStringLiteral("to_char(%1, 'HH24:MI:SS')").arg(name);
    case ValueType::Timestamp:
        return QStringLiteral(
                   "to_char(%1 AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"+0000\"')")
            .arg(name);
    default:
        return name + QStringLiteral("::text");
    }
}

// The cruise's rows of both tables, by date, time and station. ORDER BY names output
// positions: the station comes first, then the logger's columns.
QString cruiseQuery(const ArchiveConnection& archive)
{
    QStringList values{QStringLiteral("station")};
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        values << asLoggerText(archive, column);
    }
    const QStringList names = ObservationSchema::columnNames();
    const int datePosition = int(names.indexOf(QStringLiteral("date"))) + 2;
    const int timePosition = int(names.indexOf(QStringLiteral("time"))) + 2;
    return QStringLiteral("DECLARE pulled NO SCROLL CURSOR FOR SELECT %1 FROM %2 WHERE cruise = "
                          "$1 UNION ALL SELECT %1 FROM %3 WHERE cruise = $1 ORDER BY %4, %5, 1")
        .arg(values.join(QStringLiteral(", ")),
             archive.identifier(ArchiveSchema::observationsTable()),
             archive.identifier(ArchiveSchema::trackTable()))
        .arg(datePosition)
        .arg(timePosition);
}

// The new file's tables: the logger's, the station column, and the index over it.
StoreResult createTables(sqlite3* file)
{
    for (const QString& sql :
         {ObservationSchema::createObservationsTable(),
          QStringLiteral("ALTER TABLE observations ADD COLUMN %1 text")
              .arg(ArchivePull::stationColumn()),
          QStringLiteral("CREATE UNIQUE INDEX observation_id_key ON observations (%1, date, "
                         "time, type)")
              .arg(ArchivePull::stationColumn()),
          ObservationSchema::createLogTable()}) {
        SqliteStatement statement(file, sql);
        const StoreResult ran =
            statement.ok() ? statement.run() : StoreResult::failure(statement.error());
        if (!ran.ok()) {
            return ran;
        }
    }
    return {};
}

QString insertStatement()
{
    const QStringList columns = ObservationSchema::columnNames() << ArchivePull::stationColumn();
    QStringList parameters;
    for (int i = 1; i <= columns.size(); ++i) {
        parameters << QStringLiteral("?%1").arg(i);
    }
    return QStringLiteral("INSERT INTO observations (%1) VALUES (%2)")
        .arg(columns.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", ")));
}

// Copies the cursor's rows into the file; returns how many.
StoreValue<qint64> copyCursor(ArchiveConnection& archive, sqlite3* file)
{
    SqliteStatement insert(file, insertStatement());
    if (!insert.ok()) {
        return StoreResult::failure(insert.error());
    }
    const int valueCount = int(ObservationSchema::columns().size());
    qint64 written = 0;
    for (;;) {
        const StoreValue<QList<QStringList>> fetched =
            archive.query(QStringLiteral("FETCH %1 FROM pulled").arg(rowsPerFetch));
        if (!fetched.ok()) {
            return fetched.result();
        }
        for (const QStringList& row : fetched.value()) {
            for (int column = 0; column < valueCount; ++column) {
                insert.bindValue(column, row.at(column + 1));
            }
            insert.bindValue(valueCount, row.at(0));
            const StoreResult stored = insert.run();
            if (!stored.ok()) {
                return stored;
            }
            ++written;
        }
        if (fetched.value().size() < rowsPerFetch) {
            return written;
        }
    }
}

StoreResult execOn(sqlite3* file, const char* sql)
{
    SqliteStatement statement(file, QString::fromLatin1(sql));
    return statement.ok() ? statement.run() : StoreResult::failure(statement.error());
}

StoreValue<qint64> writeFile(ArchiveConnection& archive, const QString& cruise, const QString& path)
{
    sqlite3* file = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &file,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(file);
        return StoreResult::failure(QStringLiteral("cannot create ") + path);
    }
    StoreValue<qint64> written = StoreResult::failure(QStringLiteral("not written"));
    StoreResult ready = execOn(file, "BEGIN");
    if (ready.ok()) {
        ready = createTables(file);
    }
    if (ready.ok()) {
        const StoreValue<QList<QStringList>> declared =
            archive.query(cruiseQuery(archive), {cruise});
        ready = declared.result();
    }
    if (ready.ok()) {
        written = copyCursor(archive, file);
    } else {
        written = ready;
    }
    if (written.ok()) {
        const StoreResult committed = execOn(file, "COMMIT");
        if (!committed.ok()) {
            written = committed;
        }
    }
    sqlite3_close_v2(file);
    return written;
}

} // namespace

StoreValue<qint64> ArchivePull::run(ArchiveConnection& archive, const QString& cruise,
                                    const QString& outFile)
{
    if (QFileInfo::exists(outFile)) {
        return StoreResult::failure(outFile + QStringLiteral(" exists already"));
    }
    const QString partial = outFile + QStringLiteral(".part");
    QFile::remove(partial);
    const StoreResult begun = archive.exec(QStringLiteral("BEGIN READ ONLY"));
    if (!begun.ok()) {
        return begun;
    }
    const StoreValue<qint64> written = writeFile(archive, cruise, partial);
    archive.exec(QStringLiteral("ROLLBACK"));
    if (!written.ok()) {
        QFile::remove(partial);
        return written;
    }
    if (!QFile::rename(partial, outFile)) {
        QFile::remove(partial);
        return StoreResult::failure(QStringLiteral("cannot write ") + outFile);
    }
    return written;
}
