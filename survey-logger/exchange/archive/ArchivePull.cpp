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
        // As the station wrote it; a row pushed before the archive kept that, in UTC.
        return QStringLiteral("coalesce(%2, to_char(%1 AT TIME ZONE 'UTC', "
                              "'YYYY-MM-DD\"T\"HH24:MI:SS\"+0000\"'))")
            .arg(name, archive.identifier(ArchiveSchema::loggedGpsTimeColumn()));
    default:
        return name + QStringLiteral("::text");
    }
}

// The values before the logger's columns in a row of the cursor: the station and the
// archive's table that holds the row.
constexpr int leadingValues = 2;

// Every row of both tables as (station, date, time, cruise), for the look-ups below.
QString allRows(const ArchiveConnection& archive)
{
    const auto rowsOf = [&](const QString& table) {
        return QStringLiteral("SELECT station, date, time, cruise FROM %1")
            .arg(archive.identifier(table));
    };
    return QStringLiteral("(%1 UNION ALL %2)")
        .arg(rowsOf(ArchiveSchema::observationsTable()), rowsOf(ArchiveSchema::trackTable()));
}

// Which track points (alias r) belong to the cruise $1: those of its trip id, and those
// logged with none (before the observer set it, or while it was cleared) that belong to it
// by time: within the first and last moments of the station's rows of the cruise, or with
// the station's nearest row of a trip id on the same local date being one of the cruise.
QString trackOfCruise(const ArchiveConnection& archive)
{
    const QString all = allRows(archive);
    return QStringLiteral(
               "r.cruise = $1 OR (coalesce(r.cruise, '') = '' AND ("
               "EXISTS (SELECT 1 FROM %1 a WHERE a.cruise = $1 AND a.station = r.station "
               "HAVING r.date + r.time BETWEEN min(a.date + a.time) AND max(a.date + a.time)) "
               "OR $1 = (SELECT a.cruise FROM %1 a WHERE a.station = r.station AND a.date = "
               "r.date AND coalesce(a.cruise, '') <> '' ORDER BY abs(extract(epoch FROM "
               "(a.date + a.time) - (r.date + r.time))), a.date, a.time LIMIT 1)))")
        .arg(all);
}

// The cruise's rows of both tables, by date, time and station. $2 and $3 name the two
// tables. ORDER BY names output positions: the station and the table come first, then the
// logger's columns.
// withFix: the archive holds the fix's quality (an archive no station has pushed to since
// it came has none: its rows are pulled without it).
QString cruiseQuery(const ArchiveConnection& archive, bool withFix)
{
    QStringList values;
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        values << asLoggerText(archive, column);
    }
    for (const QString& fix : ObservationSchema::fixColumnNames()) {
        values << (withFix ? archive.identifier(fix) + QStringLiteral("::text")
                           : QStringLiteral("NULL::text"));
    }
    const auto rowsOf = [&](const QString& table, int nameParameter, const QString& condition) {
        return QStringLiteral("SELECT station, $%1::text, %2 FROM %3 r WHERE %4")
            .arg(nameParameter)
            .arg(values.join(QStringLiteral(", ")), archive.identifier(table), condition);
    };
    const QStringList names = ObservationSchema::columnNames();
    const int datePosition = int(names.indexOf(QStringLiteral("date"))) + leadingValues + 1;
    const int timePosition = int(names.indexOf(QStringLiteral("time"))) + leadingValues + 1;
    return QStringLiteral(
               "DECLARE pulled NO SCROLL CURSOR FOR %1 UNION ALL %2 ORDER BY %3, %4, 1, 2")
        .arg(rowsOf(ArchiveSchema::observationsTable(), 2, QStringLiteral("r.cruise = $1")),
             rowsOf(ArchiveSchema::trackTable(), 3, trackOfCruise(archive)))
        .arg(datePosition)
        .arg(timePosition);
}

// Nothing when the archive holds rows of the cruise; else why not, naming the cruises it
// holds.
StoreResult cruiseHeld(ArchiveConnection& archive, const QString& cruise)
{
    const StoreValue<QList<QStringList>> held = archive.query(
        QStringLiteral("SELECT DISTINCT cruise FROM %1 c WHERE coalesce(cruise, '') <> '' "
                       "ORDER BY 1")
            .arg(allRows(archive)));
    if (!held.ok()) {
        return held.result();
    }
    QStringList cruises;
    for (const QStringList& row : held.value()) {
        cruises << row.value(0);
    }
    if (cruises.contains(cruise)) {
        return {};
    }
    return StoreResult::failure(
        cruises.isEmpty()
            ? QStringLiteral("the archive holds no cruise \"%1\", nor any other").arg(cruise)
            : QStringLiteral("the archive holds no cruise \"%1\"; it holds %2")
                  .arg(cruise, cruises.join(QStringLiteral(", "))));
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
    const QStringList columns =
        ObservationSchema::columnNames() + ObservationSchema::fixColumnNames()
        << ArchivePull::stationColumn();
    QStringList parameters;
    for (int i = 1; i <= columns.size(); ++i) {
        parameters << QStringLiteral("?%1").arg(i);
    }
    return QStringLiteral("INSERT INTO observations (%1) VALUES (%2)")
        .arg(columns.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", ")));
}

// The row of the file that holds the key of the row that could not be inserted: its record
// number ("without a number" when it has none); empty when there is none.
QString holderOfKey(sqlite3* file, const QStringList& row, const QStringList& names)
{
    SqliteStatement holder(file, QStringLiteral("SELECT coalesce(record, 'without a number') FROM "
                                                "observations WHERE %1 IS ?1 AND date IS ?2 AND "
                                                "time IS ?3 AND type IS ?4")
                                     .arg(ArchivePull::stationColumn()));
    const auto value = [&](const char* column) {
        return row.at(int(names.indexOf(QString::fromLatin1(column))) + leadingValues);
    };
    holder.bindValue(0, row.at(0));
    holder.bindValue(1, value("date"));
    holder.bindValue(2, value("time"));
    holder.bindValue(3, value("type"));
    return holder.ok() && holder.next() ? QString::fromUtf8(holder.utf8(0)) : QString();
}

// "station aurora-port, 2026-06-01 06:00:00 USER: record 12 of track is left out, the file
// holds record 11 with the same station, date, time and type".
QString leftOutRow(const QStringList& row, const QStringList& names, const QString& holder)
{
    const auto value = [&](const char* column) {
        const QString text =
            row.at(int(names.indexOf(QString::fromLatin1(column))) + leadingValues);
        return text.isNull() ? QStringLiteral("none") : text;
    };
    const QString record = row.at(int(names.indexOf(QStringLiteral("record"))) + leadingValues);
    return QStringLiteral(
               "station %1, %2 %3 %4: record %5 of %6 is left out, the file holds record "
               "%7 with the same station, date, time and type")
        .arg(row.at(0), value("date"), value("time"), value("type"),
             record.isNull() ? QStringLiteral("without a number") : record, row.at(1), holder);
}

// Copies the cursor's rows into the file; counts them in result. A row whose key the file
// holds already (two rows the archive keeps apart, in its two tables or from before its
// key was the file's) is left out and named there; the rest are written.
StoreResult copyCursor(ArchiveConnection& archive, sqlite3* file, ArchivePull::Result* result)
{
    SqliteStatement insert(file, insertStatement());
    if (!insert.ok()) {
        return StoreResult::failure(insert.error());
    }
    const QStringList names = ObservationSchema::columnNames();
    // The logger's columns, then the fix's quality.
    const int valueCount = int(names.size() + ObservationSchema::fixColumns().size());
    for (;;) {
        const StoreValue<QList<QStringList>> fetched =
            archive.query(QStringLiteral("FETCH %1 FROM pulled").arg(rowsPerFetch));
        if (!fetched.ok()) {
            return fetched.result();
        }
        for (const QStringList& row : fetched.value()) {
            for (int column = 0; column < valueCount; ++column) {
                insert.bindValue(column, row.at(column + leadingValues));
            }
            insert.bindValue(valueCount, row.at(0));
            const StoreResult stored = insert.run();
            if (stored.ok()) {
                ++result->written;
                continue;
            }
            const QString holder = holderOfKey(file, row, names);
            if (holder.isEmpty()) {
                return stored;
            }
            result->leftOut << leftOutRow(row, names, holder);
        }
        if (fetched.value().size() < rowsPerFetch) {
            return {};
        }
    }
}

StoreResult execOn(sqlite3* file, const char* sql)
{
    SqliteStatement statement(file, QString::fromLatin1(sql));
    return statement.ok() ? statement.run() : StoreResult::failure(statement.error());
}

StoreValue<ArchivePull::Result> writeFile(ArchiveConnection& archive, const QString& cruise,
                                          const QString& path)
{
    sqlite3* file = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &file,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(file);
        return StoreResult::failure(QStringLiteral("cannot create ") + path);
    }
    ArchivePull::Result result;
    StoreResult ready = execOn(file, "BEGIN");
    if (ready.ok()) {
        ready = createTables(file);
    }
    bool withFix = false;
    if (ready.ok()) {
        const StoreValue<QList<QStringList>> version =
            archive.query(QStringLiteral("SELECT coalesce(max(version), 0) FROM schema_version"));
        ready = version.result();
        withFix = version.ok() && version.value().value(0).value(0).toInt() >= 3;
    }
    if (ready.ok()) {
        const StoreValue<QList<QStringList>> declared = archive.query(
            cruiseQuery(archive, withFix),
            {cruise, ArchiveSchema::observationsTable(), ArchiveSchema::trackTable()});
        ready = declared.result();
    }
    if (ready.ok()) {
        ready = copyCursor(archive, file, &result);
    }
    if (ready.ok()) {
        ready = execOn(file, "COMMIT");
    }
    sqlite3_close_v2(file);
    if (!ready.ok()) {
        return ready;
    }
    return result;
}

} // namespace

StoreValue<ArchivePull::Result> ArchivePull::run(ArchiveConnection& archive, const QString& cruise,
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
    const StoreResult held = cruiseHeld(archive, cruise);
    if (!held.ok()) {
        archive.exec(QStringLiteral("ROLLBACK"));
        return held;
    }
    const StoreValue<Result> written = writeFile(archive, cruise, partial);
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
