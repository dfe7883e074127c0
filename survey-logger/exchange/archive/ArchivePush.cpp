#include "ArchivePush.h"

#include "ArchiveConnection.h"
#include "ArchiveCopyText.h"
#include "ArchiveSchema.h"
#include "exchange/effort/ReadOnlyDatabase.h"
#include "exchange/effort/StoredFixColumns.h"
#include "store/ObservationSchema.h"
#include "store/SqliteStatement.h"

#include <QList>
#include <sqlite3.h>
#include <vector>

namespace {

const QString incoming = QStringLiteral("pelagrin_incoming");
// Chunks small enough for the socket's buffer to take at once: the server reads one while
// the next is made (a chunk of megabytes would wait for the server to read most of it).
constexpr qint64 rowsPerChunk = 200;
constexpr qint64 rowsPerProgress = 5000;

// The columns a row carries that are not plain text: their empty values are NULL.
QList<bool> typedColumns()
{
    QList<bool> typed;
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        typed << (ArchiveSchema::typeOf(column) != QLatin1String("text"));
    }
    return typed;
}

// `what` of the rows pushed: every row, or those from the date ?1 on.
QString rowsOfDatabase(const QString& what)
{
    return QStringLiteral("SELECT %1 FROM observations WHERE ?1 IS NULL OR date >= ?1").arg(what);
}

// A value standing in for NULL in a hashed comparison of a key part of that type.
QString standIn(const QString& type)
{
    if (type == QLatin1String("date")) {
        return QStringLiteral("DATE '1970-01-01'");
    }
    if (type == QLatin1String("time")) {
        return QStringLiteral("TIME '00:00'");
    }
    if (type == QLatin1String("bigint") || type == QLatin1String("integer")) {
        return QStringLiteral("0");
    }
    return QStringLiteral("''");
}

// left and right hold the same value in each column, or both NULL there. IS NOT DISTINCT
// FROM says so exactly; the equality of the coalesced values beside it lets the server
// hash the join (IS NOT DISTINCT FROM alone would compare every pair of rows).
QString sameParts(const QString& left, const QString& right, const QStringList& columns)
{
    QStringList same;
    for (const QString& column : columns) {
        if (column == QLatin1String("station")) { // never NULL
            same << QStringLiteral("%1.station = %2.station").arg(left, right);
            continue;
        }
        const ObservationSchema::Column* logged = ObservationSchema::column(column);
        const QString type = logged ? ArchiveSchema::typeOf(*logged) : QStringLiteral("text");
        same << QStringLiteral("coalesce(%1.%3, %4) = coalesce(%2.%3, %4) AND %1.%3 IS NOT "
                               "DISTINCT FROM %2.%3")
                    .arg(left, right, column, standIn(type));
    }
    return same.join(QStringLiteral(" AND "));
}

// What names the row a "DEL" row was: its station, date, time and record number (its type
// is gone). NULL in any of them is a value like any other.
QString sameDeletedRow(const QString& left, const QString& right)
{
    return sameParts(left, right,
                     {QStringLiteral("station"), QStringLiteral("date"), QStringLiteral("time"),
                      QStringLiteral("record")});
}

int gpsTimePosition()
{
    static const int position =
        int(ObservationSchema::columnNames().indexOf(QStringLiteral("gps_time")));
    return position;
}

const QString deletedTrackPoints = QStringLiteral("pelagrin_deleted_track_points");

// The incoming "DEL" rows whose earlier copy is a track point, found before anything is
// marked or inserted, so that no look-up reads a table while it changes. A "DEL" row that
// names both a track point and an observation (no record number tells them apart) was the
// observation when it carries a species: a track point has none.
QString findDeletedTrackPoints()
{
    return QStringLiteral("CREATE TEMPORARY TABLE %1 ON COMMIT DROP AS SELECT DISTINCT i.station, "
                          "i.date, i.time, i.record FROM %2 i WHERE i.type = 'DEL' AND EXISTS "
                          "(SELECT 1 FROM %3 t WHERE %4) AND (coalesce(i.species, '') = '' OR "
                          "NOT EXISTS (SELECT 1 FROM %5 o WHERE %6))")
        .arg(deletedTrackPoints, incoming, ArchiveSchema::trackTable(),
             sameDeletedRow(QStringLiteral("t"), QStringLiteral("i")),
             ArchiveSchema::observationsTable(),
             sameDeletedRow(QStringLiteral("o"), QStringLiteral("i")));
}

// Where the rows of the temporary table belong: track points go to `track`, and a row
// marked "DEL" to the table that holds the row it was (observations when neither does).
QString goesToTrack()
{
    return QStringLiteral("(i.type = 'GPS' OR (i.type = 'DEL' AND EXISTS (SELECT 1 FROM %1 d "
                          "WHERE %2)))")
        .arg(deletedTrackPoints, sameDeletedRow(QStringLiteral("d"), QStringLiteral("i")));
}

// The incoming row i has the key of the archive's row under the alias archived. Rows with a
// key part missing never match here (the archive's key takes missing parts as equal, which
// a join on them cannot): keyIsComplete() sets them apart.
QString sameKey(const QString& archived)
{
    QStringList equal;
    for (const QString& column : ArchiveSchema::keyColumns()) {
        equal << QStringLiteral("%1.%2 = i.%2").arg(archived, column);
    }
    return equal.join(QStringLiteral(" AND "));
}

// Drops the incoming rows that table holds with the same values: they need no INSERT (whose
// conflict path would lock, and so write, every row of a push that brings nothing new).
StoreResult dropUnchanged(ArchiveConnection& archive, const QString& table)
{
    const QStringList columns = ArchiveSchema::valueColumns();
    return archive.exec(
        QStringLiteral("DELETE FROM %1 i USING %2 a WHERE %3 AND (%4) IS NOT "
                       "DISTINCT FROM (%5)")
            .arg(incoming, archive.identifier(table), sameKey(QStringLiteral("a")),
                 ArchiveSchema::quotedList(archive, columns, QStringLiteral("a.")),
                 ArchiveSchema::quotedList(archive, columns, QStringLiteral("i."))));
}

// "column = <source>column" for every value column, for an UPDATE's SET.
QString assignmentsFrom(const ArchiveConnection& archive, const QString& source)
{
    QStringList assignments;
    for (const QString& column : ArchiveSchema::valueColumns()) {
        assignments << archive.identifier(column) + QStringLiteral(" = ") + source +
                           archive.identifier(column);
    }
    return assignments.join(QStringLiteral(", "));
}

// Marks the earlier copy of every incoming "DEL" row that belongs to table with the row's
// values (type "DEL" included): the one row of the same station, date, time and record
// number, unless the table holds a row of that station, date and time marked already
// (the mark would make it a second). Returns the rows marked.
StoreValue<qint64> markDeleted(ArchiveConnection& archive, const QString& table, bool track)
{
    const QString name = archive.identifier(table);
    const QString sql =
        QStringLiteral(
            "WITH marked AS (UPDATE %1 AS a SET %2 FROM %3 i WHERE i.type = 'DEL' AND %4%5 AND "
            "a.type IS DISTINCT FROM 'DEL' AND %6 AND NOT EXISTS (SELECT 1 FROM %1 d WHERE "
            "d.type = 'DEL' AND %7) RETURNING 1) SELECT count(*) FROM marked")
            .arg(name, assignmentsFrom(archive, QStringLiteral("i.")), incoming,
                 track ? QString() : QStringLiteral("NOT "), goesToTrack(),
                 sameDeletedRow(QStringLiteral("a"), QStringLiteral("i")),
                 sameParts(
                     QStringLiteral("d"), QStringLiteral("i"),
                     {QStringLiteral("station"), QStringLiteral("date"), QStringLiteral("time")}));
    const StoreValue<QList<QStringList>> rows = archive.query(sql);
    if (!rows.ok()) {
        return rows.result();
    }
    return rows.value().value(0).value(0).toLongLong();
}

QString keyIsComplete()
{
    QStringList set;
    for (const QString& column : ArchiveSchema::keyColumns()) {
        set << QStringLiteral("i.%1 IS NOT NULL").arg(column);
    }
    return QStringLiteral("(") + set.join(QStringLiteral(" AND ")) + QStringLiteral(")");
}

// Updates the rows of table whose values differ from the incoming row with their key (and
// adds the incoming rows with a key part missing): INSERT ... ON CONFLICT, whose conflict
// check costs each row it is given, so it is given only the rows the archive holds.
StoreResult upsertArchived(ArchiveConnection& archive, const QString& table,
                           const QString& rowsOfTable, ArchivePush::Summary* summary)
{
    const QStringList columns = ArchiveSchema::valueColumns();
    const QString name = archive.identifier(table);
    const QString sql =
        QStringLiteral(
            "WITH stored AS (INSERT INTO %1 AS a (station, %2) SELECT i.station, %3 FROM %4 i "
            "WHERE %5 AND (NOT %6 OR EXISTS (SELECT 1 FROM %1 h WHERE %7)) ON CONFLICT ON "
            "CONSTRAINT %8 DO UPDATE SET %9 WHERE (%10) IS DISTINCT FROM (%11) RETURNING "
            "(xmax = 0) AS added) SELECT count(*) FILTER (WHERE added), count(*) FILTER (WHERE "
            "NOT added) FROM stored")
            .arg(name, ArchiveSchema::quotedList(archive, columns),
                 ArchiveSchema::quotedList(archive, columns, QStringLiteral("i.")), incoming,
                 rowsOfTable, keyIsComplete(), sameKey(QStringLiteral("h")),
                 archive.identifier(ArchiveSchema::keyName(table)),
                 assignmentsFrom(archive, QStringLiteral("EXCLUDED.")),
                 ArchiveSchema::quotedList(archive, columns, QStringLiteral("a.")),
                 ArchiveSchema::quotedList(archive, columns, QStringLiteral("EXCLUDED.")));
    const StoreValue<QList<QStringList>> counts = archive.query(sql);
    if (!counts.ok()) {
        return counts.result();
    }
    summary->added += counts.value().value(0).value(0).toLongLong();
    summary->changed += counts.value().value(0).value(1).toLongLong();
    return {};
}

// Adds the incoming rows of table whose key the archive does not hold, by a plain INSERT
// (run after upsertArchived, which leaves only these).
StoreResult insertNew(ArchiveConnection& archive, const QString& table, const QString& rowsOfTable,
                      ArchivePush::Summary* summary)
{
    const QStringList columns = ArchiveSchema::valueColumns();
    const QString name = archive.identifier(table);
    const StoreValue<qint64> added = archive.execCounted(
        QStringLiteral("INSERT INTO %1 (station, %2) SELECT i.station, %3 FROM %4 i WHERE %5 "
                       "AND %6 AND NOT EXISTS (SELECT 1 FROM %1 h WHERE %7)")
            .arg(name, ArchiveSchema::quotedList(archive, columns),
                 ArchiveSchema::quotedList(archive, columns, QStringLiteral("i.")), incoming,
                 rowsOfTable, keyIsComplete(), sameKey(QStringLiteral("h"))));
    if (!added.ok()) {
        return added.result();
    }
    summary->added += added.value();
    return {};
}

// Adds the incoming rows that belong to table and updates those whose values differ
// from the archive's; adds the counts to summary.
StoreResult upsert(ArchiveConnection& archive, const QString& table, const QString& rowsOfTable,
                   ArchivePush::Summary* summary)
{
    const StoreResult archived = upsertArchived(archive, table, rowsOfTable, summary);
    return archived.ok() ? insertNew(archive, table, rowsOfTable, summary) : archived;
}

// Refuses a push of two rows with the same date, time and type, which the archive keeps as
// one, and names both, for the station to mend. The logger's unique index keeps such rows
// apart unless a date, time or type is missing (rows of an older database), so only those
// are looked at (the archive's key would refuse any other pair with the key in its message).
StoreResult oneRowPerKey(ArchiveConnection& archive)
{
    const StoreValue<QList<QStringList>> twice = archive.query(
        QStringLiteral("SELECT date::text, time::text, type, string_agg(coalesce(record::text, "
                       "'without a number'), ' and record ' ORDER BY record) FROM %1 WHERE date "
                       "IS NULL OR time IS NULL OR type IS NULL GROUP BY date, time, type HAVING "
                       "count(*) > 1 LIMIT 1")
            .arg(incoming));
    if (!twice.ok() || twice.value().isEmpty()) {
        return twice.result();
    }
    const QStringList& row = twice.value().first();
    const auto orNone = [](const QString& value, const char* none) {
        return value.isNull() ? QString::fromLatin1(none) : value;
    };
    return StoreResult::failure(
        QStringLiteral("record %1 have the same date (%2), time (%3) and type (%4); the archive "
                       "keeps one row of each")
            .arg(row.at(3), orNone(row.at(0), "none"), orNone(row.at(1), "none"),
                 orNone(row.at(2), "none")));
}

// One row of the logger's table, after its station, as a line of COPY text, and gps_time
// once more as the station wrote it. Empty values of the typed columns are NULL: the logger
// stores an unset number as empty text at times.
void appendRow(const SqliteStatement& rows, const QByteArray& station, const QList<bool>& typed,
               ArchiveCopyText* text)
{
    text->appendValue(station);
    for (int column = 0; column < typed.size(); ++column) {
        if (rows.kind(column) == SqliteStatement::Kind::Null) {
            text->appendNull();
            continue;
        }
        const QByteArrayView value = rows.utf8(column);
        if (typed.at(column) && value.trimmed().isEmpty()) {
            text->appendNull();
        } else {
            text->appendValue(value);
        }
    }
    if (rows.kind(gpsTimePosition()) == SqliteStatement::Kind::Null) {
        text->appendNull();
    } else {
        text->appendValue(rows.utf8(gpsTimePosition()));
    }
    // The fix's quality, read after the logger's columns.
    const int fixCount = int(ObservationSchema::fixColumns().size());
    for (int column = int(typed.size()); column < int(typed.size()) + fixCount; ++column) {
        if (rows.kind(column) == SqliteStatement::Kind::Null) {
            text->appendNull();
        } else {
            text->appendValue(rows.utf8(column));
        }
    }
    text->endRow();
}

// "record 12 of 2026-06-01 06:00:20": a row of the station's database as its observer
// finds it.
QString rowNamed(sqlite3* database, qint64 rowid)
{
    SqliteStatement row(
        database, QStringLiteral("SELECT record, date, time FROM observations WHERE rowid = ?1"));
    row.bindInteger(0, rowid);
    if (!row.ok() || !row.next()) {
        return QStringLiteral("a row");
    }
    const auto text = [&row](int column) {
        const QString value = QString::fromUtf8(row.utf8(column));
        return value.isEmpty() ? QStringLiteral("none") : value;
    };
    const QString record = row.kind(0) == SqliteStatement::Kind::Null
                               ? QStringLiteral("the row without a record number")
                               : QStringLiteral("record ") + text(0);
    return QStringLiteral("%1 of %2 %3").arg(record, text(1), text(2));
}

} // namespace

ArchivePush::ArchivePush(const QString& station, const QString& since,
                         const QString& programVersion)
    : m_station(station), m_since(since), m_programVersion(programVersion)
{
}

QString ArchivePush::describe(const Summary& summary)
{
    return QStringLiteral("%1 rows sent, %2 new, %3 changed")
        .arg(summary.sent)
        .arg(summary.added)
        .arg(summary.changed);
}

StoreValue<ArchivePush::Summary> ArchivePush::run(const QString& databaseFile,
                                                  ArchiveConnection& archive)
{
    if (m_station.trimmed().isEmpty()) {
        return StoreResult::failure(QStringLiteral("the station id is empty"));
    }
    const StoreResult migrated = ArchiveSchema::migrate(archive);
    if (!migrated.ok()) {
        return migrated;
    }
    const StoreResult begun = archive.exec(QStringLiteral("BEGIN"));
    if (!begun.ok()) {
        return begun;
    }
    const StoreValue<Summary> pushed = pushInTransaction(databaseFile, archive);
    const StoreResult ended =
        archive.exec(pushed.ok() ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    if (pushed.ok() && !ended.ok()) {
        return ended;
    }
    return pushed;
}

StoreValue<ArchivePush::Summary> ArchivePush::pushInTransaction(const QString& databaseFile,
                                                                ArchiveConnection& archive)
{
    // Two pushes of one station (the window's and a script's) take turns: the second then
    // finds the first one's rows in the archive instead of adding them a second time.
    const StoreValue<QList<QStringList>> turn =
        archive.query(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext($1))"),
                      {QStringLiteral("pelagrin push ") + m_station});
    if (!turn.ok()) {
        return turn.result();
    }
    const QString observations = archive.identifier(ArchiveSchema::observationsTable());
    const StoreResult prepared = archive.execAll(
        {// The statements below each run once over known tables: compiling them (which the
         // server would do for their large estimated cost) takes longer than it saves.
         QStringLiteral("SET LOCAL jit = off"),
         QStringLiteral("CREATE TEMPORARY TABLE %1 ON COMMIT DROP AS SELECT station, %2 FROM %3 "
                        "WITH NO DATA")
             .arg(incoming, ArchiveSchema::quotedList(archive, ArchiveSchema::valueColumns()),
                  observations)});
    if (!prepared.ok()) {
        return prepared;
    }
    Summary summary;
    const StoreResult copied = copyRows(databaseFile, archive, &summary.sent);
    if (!copied.ok()) {
        return copied;
    }
    // The planner sees the temporary table's size: joins with it are hashed. A small
    // sample tells it enough for that.
    const StoreResult analysed =
        archive.execAll({QStringLiteral("SET LOCAL default_statistics_target = 10"),
                         QStringLiteral("ANALYZE ") + incoming});
    if (!analysed.ok()) {
        return analysed;
    }
    const StoreResult single = oneRowPerKey(archive);
    const StoreResult sorted = single.ok() ? archive.execAll({findDeletedTrackPoints()}) : single;
    if (!sorted.ok()) {
        return sorted;
    }
    for (const bool track : {false, true}) {
        const StoreValue<qint64> marked = markDeleted(
            archive, track ? ArchiveSchema::trackTable() : ArchiveSchema::observationsTable(),
            track);
        if (!marked.ok()) {
            return marked.result();
        }
        summary.changed += marked.value();
    }
    const StoreResult unchangedDropped = dropUnchanged(archive, ArchiveSchema::observationsTable());
    const StoreResult left = unchangedDropped.ok()
                                 ? dropUnchanged(archive, ArchiveSchema::trackTable())
                                 : unchangedDropped;
    if (!left.ok()) {
        return left;
    }
    const StoreResult trackStored =
        upsert(archive, ArchiveSchema::trackTable(), goesToTrack(), &summary);
    const StoreResult observationsStored =
        trackStored.ok()
            ? upsert(archive, ArchiveSchema::observationsTable(),
                     QStringLiteral("NOT coalesce(%1, false)").arg(goesToTrack()), &summary)
            : trackStored;
    if (!observationsStored.ok()) {
        return observationsStored;
    }
    const StoreValue<QList<QStringList>> recorded = archive.query(
        QStringLiteral("INSERT INTO pushes (station, rows_sent, rows_new, rows_changed, "
                       "program_version) VALUES ($1, $2, $3, $4, $5)"),
        {m_station, QString::number(summary.sent), QString::number(summary.added),
         QString::number(summary.changed), m_programVersion});
    if (!recorded.ok()) {
        return recorded.result();
    }
    return summary;
}

StoreResult ArchivePush::copyRows(const QString& databaseFile, ArchiveConnection& archive,
                                  qint64* sent)
{
    ReadOnlyDatabase source(databaseFile);
    if (!source.ok()) {
        return StoreResult::failure(QStringLiteral("cannot open the database ") + databaseFile);
    }
    const QVariant since = m_since.isEmpty() ? QVariant() : QVariant(m_since);
    qint64 total = 0;
    {
        SqliteStatement count(source.handle(), rowsOfDatabase(QStringLiteral("count(*)")));
        count.bindValue(0, since);
        if (!count.ok() || !count.next()) {
            return StoreResult::failure(count.error());
        }
        total = count.integer(0);
    }
    const QStringList read =
        ObservationSchema::columnNames() + StoredFixColumns::selectItems(source.handle())
        << QStringLiteral("rowid");
    SqliteStatement rows(source.handle(), rowsOfDatabase(read.join(QStringLiteral(", "))));
    if (!rows.ok()) {
        return StoreResult::failure(rows.error());
    }
    rows.bindValue(0, since);
    const QList<bool> typed = typedColumns();
    const QByteArray station = m_station.toUtf8();
    ArchiveCopyText text;
    // The rowid of each line sent: a value the archive refuses is named by its row.
    std::vector<qint64> rowids;
    rowids.reserve(size_t(total));
    const int rowidPosition = int(read.size()) - 1;
    // SQLite starts a finished statement over when stepped again: the end is kept here.
    bool finished = false;
    const auto nextChunk = [&](QString* error) {
        if (m_progress && (*sent % rowsPerProgress == 0 || finished)) {
            m_progress(*sent, total);
        }
        for (qint64 inChunk = 0; inChunk < rowsPerChunk && !finished; ++inChunk) {
            finished = !rows.next();
            if (!finished) {
                appendRow(rows, station, typed, &text);
                rowids.push_back(rows.integer(rowidPosition));
                ++*sent;
            }
        }
        if (!rows.error().isEmpty()) {
            *error = rows.error();
        }
        return text.take();
    };
    ArchiveConnection::CopyFault fault;
    const StoreResult copied = archive.copyIn(
        QStringLiteral("COPY %1 (station, %2) FROM STDIN")
            .arg(incoming, ArchiveSchema::quotedList(archive, ArchiveSchema::valueColumns())),
        nextChunk, &fault);
    if (copied.ok() || fault.line < 1 || fault.line > qint64(rowids.size())) {
        return copied;
    }
    return StoreResult::failure(
        rowNamed(source.handle(), rowids.at(size_t(fault.line - 1))) +
        (fault.column.isEmpty() ? QString() : QStringLiteral(", field ") + fault.column) +
        QStringLiteral(": ") + fault.message);
}
