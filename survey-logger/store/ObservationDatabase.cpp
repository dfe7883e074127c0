/*
 * Keeps survey observations and a log table in SQLite through Qt SQL and SqliteStatement, and
 * returns each outcome as a StoreResult or StoreValue. Operations fetch a handle with dbGetHandle
 * and run their work inside SqlTransaction::run for writes or SqlTransaction::read for reads;
 * observationExistsAt alone runs its statement without one. dbInit creates the two tables when
 * absent and then adds missing columns; recreateDatabase drops the listed tables and calls dbInit
 * again. The busiest paths reuse prepared statements that StatementCache keeps for the connection,
 * so each use binds fresh values and resets the statement before returning.
 */
#include "ObservationDatabase.h"

#include "DiagnosticLog.h"
#include "ObservationSchema.h"
#include "SqliteStatement.h"
#include "SqlTransaction.h"
#include "StatementCache.h"
#include "StoredMoment.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Looks the table up by name in sqlite_master: a failed query passes its failure on, otherwise the
// answer is true only when a row came back.
StoreValue<bool> tableExists(QSqlDatabase& db, const QString& table)
{
    QSqlQuery query(db);
    const StoreResult result = SqlTransaction::exec(
        query, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
        {table});
    if (!result.ok()) {
        return result;
    }
    return query.next();
}

// Builds the insert text with one placeholder per column, so values bind by position in column
// order; columns date, time, type with verb "INSERT INTO" give "INSERT INTO observations (date,
// time, type) VALUES (?, ?, ?)".
QString insertStatement(const ObservationRow& row, const QString& verb)
{
    QStringList placeholders;
    placeholders.fill(QStringLiteral("?"), row.columns().size());
    return verb + QStringLiteral(" observations (") + row.columns().join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// Answers whether a "USER" row sits at exactly that date and time text, through the connection's
// kept statement; it runs inside insertNewObservation's transaction or alone from
// observationExistsAt.
StoreValue<bool> userRowAt(QSqlDatabase& db, const QString& date, const QString& time)
{
    SqliteStatement& select = StatementCache::statement(
        SqliteStatement::handleOf(db),
        QStringLiteral("SELECT 1 FROM observations WHERE type = 'USER' AND date = ? AND time = ?"));
    if (!select.ok()) {
        return StoreResult::failure(select.error());
    }
    select.bindText(0, date);
    select.bindText(1, time);
    const bool found = select.next();
    // An empty row set and a failed step both make next() false: the error text tells them apart,
    // and an empty error means simply "not found".
    const QString error = found ? QString() : select.error();
    select.reset(); // a kept statement must not hold its read open
    if (!error.isEmpty()) {
        return StoreResult::failure(error);
    }
    return found;
}

// A stored date or time of a new row: the usual form read directly, any other through
// Qt's format reader.
QDate dateOf(const QString& text)
{
    // Falls back to Qt's parser only when the fast reader gives an invalid date; when neither can
    // read the text the result stays invalid.
    const QDate quick = StoredMoment::dateOf(text);
    return quick.isValid() ? quick : QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QTime timeOf(const QString& text)
{
    const QTime quick = StoredMoment::timeOf(text);
    return quick.isValid() ? quick : QTime::fromString(text, QStringLiteral("HH:mm:ss"));
}

// Runs an insert through the connection's kept statement for its columns.
StoreResult runInsert(QSqlDatabase& db, const ObservationRow& row, const QString& verb)
{
    // Rows come with the same columns again and again: their text is made once.
    static thread_local QStringList lastColumns;
    // Cached per thread, so threads never share or overwrite each other's last statement text.
    static thread_local QString lastVerb;
    static thread_local QString lastSql;
    // The text is rebuilt whenever the column list or the verb differs; QStringList equality
    // depends on order, so the same columns in a new order count as a change.
    if (row.columns() != lastColumns || verb != lastVerb) {
        lastColumns = row.columns();
        lastVerb = verb;
        lastSql = insertStatement(row, verb);
    }
    // Values are bound by position below in the order of row.values(), which must match the column
    // order used to build lastSql.
    SqliteStatement& insert = StatementCache::statement(SqliteStatement::handleOf(db), lastSql);
    if (!insert.ok()) {
        return StoreResult::failure(insert.error());
    }
    const QVariantList values = row.values();
    for (int i = 0; i < values.size(); ++i) {
        insert.bindValue(i, values.at(i));
    }
    return insert.run();
}

} // namespace

ObservationDatabase::ObservationDatabase(const DatabaseConnection& connection, DiagnosticLog& log,
                                         QObject* parent)
    : QObject(parent), m_connection(connection), m_log(log)
{
}

// Returns the result unchanged, so callers can log and test or return it in one expression.
StoreResult ObservationDatabase::logged(const StoreResult& result, const QString& prefix)
{
    if (!result.ok()) {
        m_log.logger(QStringLiteral("ERROR"), prefix + result.error());
    }
    return result;
}

// On failure the caller gets a default QSqlDatabase, which is invalid and not open; dbInit checks
// for this before doing anything.
QSqlDatabase ObservationDatabase::dbGetHandle()
{
    const StoreValue<QSqlDatabase> db = m_connection.open();
    if (!db.ok()) {
        logged(db.result(), QStringLiteral("error opening database: "));
        return {};
    }
    return db.value();
}

StoreResult ObservationDatabase::dbInit()
{
    // Only dbInit checks the handle up front; the other operations pass it on to SqlTransaction as
    // it is.
    const QSqlDatabase db = dbGetHandle();
    if (!db.isOpen()) {
        return StoreResult::failure(QStringLiteral("database is not open"));
    }
    // A failure of one step does not stop the next; the first failure is returned.
    const StoreResult observations =
        logged(createObservationsTable(),
               QStringLiteral("error in dbInit creating observations table in database: "));
    const StoreResult log = logged(
        createLogTable(), QStringLiteral("error in dbInit creating log table in database: "));
    const StoreResult migration = migrateDatabase();
    // Precedence is observations, then log, then migration: when the observations table fails and
    // the rest succeed, that first failure is returned. migrateDatabase logs its own failure.
    return !observations.ok() ? observations : !log.ok() ? log : migration;
}

StoreResult ObservationDatabase::createObservationsTable()
{
    // The existence check and the creation share one transaction, so both see the same state of
    // the file.
    return SqlTransaction::run(dbGetHandle(), [](QSqlDatabase& db) {
        const StoreValue<bool> exists = tableExists(db, QStringLiteral("observations"));
        if (!exists.ok() || exists.value()) {
            // An existing table is left exactly as it is, with or without its index.
            return exists.result();
        }
        const StoreResult table =
            SqlTransaction::exec(db, ObservationSchema::createObservationsTable(), {});
        // The index is created only after the table succeeded; a failed table creation is returned
        // without trying the index.
        return table.ok()
                   ? SqlTransaction::exec(db, ObservationSchema::createObservationIndex(), {})
                   : table;
    });
}

StoreResult ObservationDatabase::createLogTable()
{
    // Same pattern as the observations table: absent means create, present is left untouched.
    return SqlTransaction::run(dbGetHandle(), [](QSqlDatabase& db) {
        const StoreValue<bool> exists = tableExists(db, QStringLiteral("log"));
        if (!exists.ok() || exists.value()) {
            return exists.result();
        }
        return SqlTransaction::exec(db, ObservationSchema::createLogTable(), {});
    });
}

StoreResult ObservationDatabase::migrateDatabase()
{
    bool addedFlockId = false;
    bool addedFixColumns = false;
    const StoreResult result = SqlTransaction::run(dbGetHandle(), [&](QSqlDatabase& db) {
        QSqlQuery columns(db);
        const StoreResult read =
            SqlTransaction::exec(columns, QStringLiteral("PRAGMA table_info(observations)"), {});
        if (!read.ok()) {
            return read;
        }
        QStringList present;
        while (columns.next()) {
            present << columns.value(1).toString();
        }
        columns.finish();
        QStringList additions;
        if (!present.contains(QLatin1String("flock_id"))) {
            addedFlockId = true;
            additions << QStringLiteral("flock_id text");
        }
        // The fix's quality came later: older files gain its columns, empty on the rows
        // they hold.
        for (const ObservationSchema::FixColumn& column : ObservationSchema::fixColumns()) {
            const QString name = QString::fromLatin1(column.name);
            if (!present.contains(name)) {
                addedFixColumns = true;
                additions << name + QLatin1Char(' ') + QString::fromLatin1(column.declaredType);
            }
        }
        for (const QString& addition : additions) {
            // Names and types from the fixed lists above, never from input.
            const StoreResult added = SqlTransaction::exec(
                db, QStringLiteral("ALTER TABLE observations ADD COLUMN ") + addition, {});
            if (!added.ok()) {
                return added;
            }
        }
        // A table that already has every column succeeds without changing anything.
        return StoreResult();
    });
    // Logged once the transaction has ended: the log shares the connection.
    if (result.ok() && addedFlockId) {
        m_log.logger(
            QStringLiteral("INFO"),
            QStringLiteral("Migrating database: adding flock_id column to observations table."));
    }
    if (result.ok() && addedFixColumns) {
        m_log.logger(QStringLiteral("INFO"),
                     QStringLiteral("Migrating database: adding the GPS fix quality columns to "
                                    "observations table."));
    }
    return logged(result, QStringLiteral("error in migrateDatabase: "));
}

// Drops the listed tables in one transaction; if that fails, tables are not recreated. Otherwise
// the result is dbInit's.
StoreResult ObservationDatabase::recreateDatabase()
{
    const StoreResult dropped = SqlTransaction::run(dbGetHandle(), [](QSqlDatabase& db) {
        for (const QString& table : ObservationSchema::droppedOnRecreate()) {
            // Table names come from the fixed list above, never from input.
            const StoreResult drop =
                SqlTransaction::exec(db, QStringLiteral("DROP TABLE IF EXISTS ") + table, {});
            if (!drop.ok()) {
                return drop;
            }
        }
        return StoreResult();
    });
    if (!logged(dropped, QStringLiteral("error in recreateDatabase: ")).ok()) {
        return dropped;
    }
    return dbInit();
}

// Deletes only observation rows; the log table is kept. dataCleared is emitted only after the
// delete succeeded.
StoreResult ObservationDatabase::clearData()
{
    const StoreResult result = SqlTransaction::run(dbGetHandle(), [](QSqlDatabase& db) {
        return SqlTransaction::exec(db, QStringLiteral("DELETE FROM observations"), {});
    });
    if (logged(result, QStringLiteral("error in clearData: ")).ok()) {
        emit dataCleared();
    }
    return result;
}

StoreResult ObservationDatabase::insertObservation(const ObservationRow& row)
{
    // With OR REPLACE, SQLite resolves a uniqueness conflict by deleting the stored row and
    // inserting this one.
    return insertRow(row, QStringLiteral("INSERT OR REPLACE INTO"));
}

StoreResult ObservationDatabase::insertTrackPoint(const ObservationRow& row)
{
    // A plain INSERT fails on a uniqueness conflict, leaving the stored row untouched.
    return insertRow(row, QStringLiteral("INSERT INTO"));
}

// Builds the text anew on each call and runs it through QSqlQuery, unlike runInsert, which reuses
// a kept statement.
StoreResult ObservationDatabase::insertRow(const ObservationRow& row, const QString& verb)
{
    // An empty row is refused before any database is opened.
    if (row.isEmpty()) {
        return StoreResult::failure(QStringLiteral("no values to store"));
    }
    // Column names are checked against the table when the row is built.
    const QString sql = insertStatement(row, verb);
    return SqlTransaction::run(dbGetHandle(), [&](QSqlDatabase& db) {
        return SqlTransaction::exec(db, sql, row.values());
    });
}

// Reads the row's date and time as one UTC moment and, inside one transaction, probes for a stored
// "USER" row, stepping one second ahead and writing the new date and time back into row until the
// second is free. Example: rows stored at 12:00:00 and 12:00:01 and a new row at 12:00:00 end up
// stored at 12:00:02. Stepping from 23:59:59 moves to 00:00:00 of the next day, and the date
// changes with it.
StoreResult ObservationDatabase::insertNewObservation(ObservationRow& row)
{
    // In UTC: a clock change of the local zone must not shift the stored time.
    QDateTime moment = QDateTime(dateOf(row.value(QStringLiteral("date")).toString()),
                                 timeOf(row.value(QStringLiteral("time")).toString()), Qt::UTC);
    return SqlTransaction::run(dbGetHandle(), [&](QSqlDatabase& db) {
        // Two observations of one second would share the row's key: the later one
        // moves on to the next second that is free.
        while (moment.isValid()) {
            const StoreValue<bool> taken =
                userRowAt(db, row.value(QStringLiteral("date")).toString(),
                          row.value(QStringLiteral("time")).toString());
            if (!taken.ok()) {
                return taken.result();
            }
            if (!taken.value()) {
                break;
            }
            moment = moment.addSecs(1);
            // The row is rewritten in the stored format, so the next probe and the final insert
            // use the moved second.
            row.set(QStringLiteral("date"), moment.toString(QStringLiteral("yyyy-MM-dd")));
            row.set(QStringLiteral("time"), moment.toString(QStringLiteral("HH:mm:ss")));
        }
        return runInsert(db, row, QStringLiteral("INSERT INTO"));
    });
}

StoreValue<bool> ObservationDatabase::observationExistsAt(const QString& date, const QString& time)
{
    // One statement reads one snapshot by itself: it needs no transaction around it.
    QSqlDatabase db = dbGetHandle();
    return userRowAt(db, date, time);
}

// record is cast to integer before MAX, so text values compare as numbers; the subquery takes the
// newest rows by rowid.
StoreValue<int> ObservationDatabase::highestRecord(int lastRows)
{
    // A negative limit is no limit.
    const StoreValue<QList<QVariantMap>> rows =
        selectRows(QStringLiteral("SELECT MAX(CAST(record AS INTEGER)) AS highest FROM "
                                  "(SELECT record FROM observations ORDER BY rowid DESC LIMIT ?)"),
                   {lastRows});
    if (!rows.ok()) {
        return rows.result();
    }
    // MAX over no rows still yields one row whose value is NULL, which toInt turns into 0; so an
    // empty table gives 0 here as well.
    return rows.value().isEmpty() ? 0 : rows.value().first().value("highest").toInt();
}

// Runs the select inside a read transaction and turns each row into a map from field name to
// value; the loop stops at once when exec failed. On failure the rows collected are dropped and
// only the failure is returned. Because fields go into a map, two result columns with one name
// keep only the later value.
StoreValue<QList<QVariantMap>> ObservationDatabase::selectRows(const QString& sql,
                                                               const QVariantList& values)
{
    QList<QVariantMap> rows;
    const StoreResult result = SqlTransaction::read(dbGetHandle(), [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        const StoreResult selected = SqlTransaction::exec(query, sql, values);
        while (selected.ok() && query.next()) {
            QVariantMap row;
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i) {
                row.insert(record.fieldName(i), query.value(i));
            }
            rows << row;
        }
        return selected;
    });
    return result.ok() ? StoreValue<QList<QVariantMap>>(rows)
                       : StoreValue<QList<QVariantMap>>(result);
}

// Times are ordered as text, so "latest" holds only while times share one zero-padded form such as
// HH:mm:ss.
StoreValue<QVariantMap> ObservationDatabase::lastObservationOn(const QString& date)
{
    const StoreValue<QList<QVariantMap>> rows =
        selectRows(QStringLiteral("SELECT * FROM observations WHERE type = 'USER' AND date = ? "
                                  "ORDER BY time DESC LIMIT 1"),
                   {date});
    if (!rows.ok()) {
        return rows.result();
    }
    // No row that day is a success with an empty map, not a failure.
    return rows.value().isEmpty() ? QVariantMap() : rows.value().first();
}

StoreValue<QList<QVariantMap>> ObservationDatabase::observationsAfter(const QString& date)
{
    return selectRows(QStringLiteral("SELECT * FROM observations WHERE type = 'USER' AND date > ? "
                                     "ORDER BY date DESC, time DESC"),
                      {date});
}

StoreValue<QList<QVariantList>> ObservationDatabase::positionsOn(const QString& date, int limit)
{
    const StoreValue<QList<QVariantMap>> rows =
        selectRows(QStringLiteral("SELECT latitude_wgs84, longitude_wgs84 FROM observations "
                                  "WHERE date = ? ORDER BY date, time DESC LIMIT ?"),
                   {date, limit});
    if (!rows.ok()) {
        return rows.result();
    }
    // Each position is a two-element list, latitude first, in the order the select returned them.
    QList<QVariantList> positions;
    for (const QVariantMap& row : rows.value()) {
        positions << QVariantList{row.value(QStringLiteral("latitude_wgs84")),
                                  row.value(QStringLiteral("longitude_wgs84"))};
    }
    return positions;
}

StoreValue<QStringList> ObservationDatabase::datesBefore(const QString& date)
{
    // One look into the key's index per date, from the latest back: the number of days,
    // not the number of rows, sets the cost (a cruise holds hundreds of thousands).
    QStringList dates;
    const StoreResult read = SqlTransaction::read(dbGetHandle(), [&](QSqlDatabase& db) {
        SqliteStatement& previous = StatementCache::statement(
            SqliteStatement::handleOf(db),
            QStringLiteral("SELECT MAX(date) FROM observations WHERE date < ?"));
        // Each found date becomes the next upper bound: with rows on days A < B < C and a bound
        // after C, the steps find C, then B, then A, and then nothing.
        QString bound = date;
        while (previous.ok()) {
            previous.bindText(0, bound);
            // MAX over no rows gives one NULL row, so a NULL value marks the end of the walk.
            const bool found = previous.next() && previous.kind(0) != SqliteStatement::Kind::Null;
            // The error is read before reset, and reset runs on every path so the kept statement
            // gives up its read before the transaction ends.
            const QString error = previous.error();
            if (found) {
                bound = QString::fromUtf8(previous.utf8(0));
            }
            previous.reset();
            if (!error.isEmpty()) {
                return StoreResult::failure(error);
            }
            if (!found) {
                return StoreResult();
            }
            dates << bound;
        }
        // Reached only when the statement is not usable, for example when it failed to prepare.
        return StoreResult::failure(previous.error());
    });
    return read.ok() ? StoreValue<QStringList>(dates) : StoreValue<QStringList>(read);
}

// Builds "UPDATE observations SET a = ?, b = ? WHERE " plus the caller's condition and binds the
// row's values first, then keys. Example: columns species and count with "date = ? AND time = ?"
// bind species, count, date, time in that order. The condition text must hold exactly as many
// placeholders as keys.
StoreValue<int> ObservationDatabase::update(const ObservationRow& values, const QString& where,
                                            const QVariantList& keys)
{
    if (values.isEmpty()) {
        return StoreResult::failure(QStringLiteral("no values to store"));
    }
    // Column names are checked against the table when the row is built.
    QStringList assignments;
    for (const QString& column : values.columns()) {
        assignments << column + QStringLiteral(" = ?");
    }
    const QString sql = QStringLiteral("UPDATE observations SET ") +
                        assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where;
    int changed = 0;
    const StoreResult result = SqlTransaction::run(dbGetHandle(), [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        const StoreResult updated = SqlTransaction::exec(query, sql, values.values() + keys);
        // No matching row is still a success, with 0 rows changed.
        changed = updated.ok() ? query.numRowsAffected() : 0;
        return updated;
    });
    return result.ok() ? StoreValue<int>(changed) : StoreValue<int>(result);
}

StoreValue<int> ObservationDatabase::updateObservation(const QString& date, const QString& time,
                                                       const ObservationRow& values)
{
    return update(values, QStringLiteral("date = ? AND time = ? AND type = 'USER'"), {date, time});
}

StoreValue<int> ObservationDatabase::updateRow(const QString& date, const QString& time,
                                               const QVariant& record, const QString& type,
                                               const ObservationRow& values)
{
    // IS instead of = matches a NULL record against a null key; = would never match NULL.
    return update(values, QStringLiteral("date = ? AND time = ? AND record IS ? AND type = ?"),
                  {date, time, record, type});
}

StoreValue<QList<qint64>> ObservationDatabase::rowIdsByDateAndTime(const QString& date)
{
    // Ordered as the table's key orders rows, so that the key's index gives the order
    // without a sort (a table made without the index is sorted by SQLite instead).
    const QString sql = QStringLiteral("SELECT rowid FROM observations") +
                        (date.isEmpty() ? QString() : QStringLiteral(" WHERE date = ?")) +
                        QStringLiteral(" ORDER BY date, time, type");
    QList<qint64> rowIds;
    const StoreResult read = SqlTransaction::read(dbGetHandle(), [&](QSqlDatabase& db) {
        // Cached statements are not used here: the text takes two shapes depending on whether a
        // date is given.
        SqliteStatement select(SqliteStatement::handleOf(db), sql);
        if (!date.isEmpty()) {
            select.bindText(0, date);
        }
        // next() is false both at the end and on a failed step; the error text below separates the
        // two.
        while (select.next()) {
            rowIds << select.integer(0);
        }
        return select.error().isEmpty() ? StoreResult() : StoreResult::failure(select.error());
    });
    return read.ok() ? StoreValue<QList<qint64>>(rowIds) : StoreValue<QList<qint64>>(read);
}

// One statement is bound to each row id in turn; ids whose row has gone are skipped, so index is
// the position in rowIds. Example: ids 7, 9, 12 with row 9 deleted call visit with indexes 0 and
// 2. The statement is reset after each visit, so the row is valid only during that call. Reading
// stops once the statement stops being usable.
StoreResult ObservationDatabase::readRows(
    const QList<qint64>& rowIds,
    const std::function<void(qsizetype index, const SqliteStatement& row)>& visit)
{
    // Column names come from the column table, never from input.
    const QString sql = QStringLiteral("SELECT ") +
                        ObservationSchema::columnNames().join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM observations WHERE rowid = ?");
    return SqlTransaction::read(dbGetHandle(), [&](QSqlDatabase& db) {
        SqliteStatement select(SqliteStatement::handleOf(db), sql);
        for (qsizetype i = 0; i < rowIds.size() && select.ok(); ++i) {
            select.bindInteger(0, rowIds.at(i));
            if (select.next()) {
                visit(i, select);
            }
            select.reset();
        }
        return select.error().isEmpty() ? StoreResult() : StoreResult::failure(select.error());
    });
}
