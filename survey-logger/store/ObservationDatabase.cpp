#include "ObservationDatabase.h"

#include "DiagnosticLog.h"
#include "ObservationSchema.h"
#include "SqlTransaction.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool tableExists(QSqlDatabase& db, const QString& table, QString* error)
{
    QSqlQuery query(db);
    if (!SqlTransaction::exec(query,
                              QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                             "'table' AND name = ?"),
                              {table}, error)) {
        return false;
    }
    return query.next();
}

QString insertStatement(const ObservationRow& row, const QString& verb)
{
    QStringList placeholders;
    placeholders.fill(QStringLiteral("?"), row.columns().size());
    return verb + QStringLiteral(" observations (") + row.columns().join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

bool userRowAt(QSqlDatabase& db, const QString& date, const QString& time, bool* exists,
               QString* error)
{
    QSqlQuery query(db);
    if (!SqlTransaction::exec(query,
                              QStringLiteral("SELECT 1 FROM observations WHERE type = 'USER' "
                                             "AND date = ? AND time = ?"),
                              {date, time}, error)) {
        return false;
    }
    *exists = query.next();
    return true;
}

} // namespace

ObservationDatabase::ObservationDatabase(const DatabaseConnection& connection, DiagnosticLog& log,
                                         QObject* parent)
    : QObject(parent), m_connection(connection), m_log(log)
{
}

QSqlDatabase ObservationDatabase::dbGetHandle()
{
    QString error;
    QSqlDatabase db = m_connection.open(&error);
    if (!db.isValid() || !db.isOpen()) {
        m_log.logger(QStringLiteral("ERROR"), QStringLiteral("error opening database: ") + error);
        return {};
    }
    return db;
}

void ObservationDatabase::dbInit()
{
    const QSqlDatabase db = dbGetHandle();
    if (!db.isOpen()) {
        return;
    }
    QString error = createObservationsTable();
    if (!error.isEmpty()) {
        m_log.logger(QStringLiteral("ERROR"),
                     QStringLiteral("error in dbInit creating observations table in database: ") +
                         error);
    }
    error = createLogTable();
    if (!error.isEmpty()) {
        m_log.logger(QStringLiteral("ERROR"),
                     QStringLiteral("error in dbInit creating log table in database: ") + error);
    }
    migrateDatabase();
}

QString ObservationDatabase::createObservationsTable()
{
    return SqlTransaction::run(dbGetHandle(), [](QSqlDatabase& db, QString* error) {
        bool exists = tableExists(db, QStringLiteral("observations"), error);
        if (!error->isEmpty()) {
            return false;
        }
        // An existing table is left exactly as it is, with or without its index.
        return exists ||
               (SqlTransaction::exec(db, ObservationSchema::createObservationsTable(), {}, error) &&
                SqlTransaction::exec(db, ObservationSchema::createObservationIndex(), {}, error));
    });
}

QString ObservationDatabase::createLogTable()
{
    return SqlTransaction::run(dbGetHandle(), [](QSqlDatabase& db, QString* error) {
        bool exists = tableExists(db, QStringLiteral("log"), error);
        if (!error->isEmpty()) {
            return false;
        }
        return exists || SqlTransaction::exec(db, ObservationSchema::createLogTable(), {}, error);
    });
}

void ObservationDatabase::migrateDatabase()
{
    bool added = false;
    const QString error =
        SqlTransaction::run(dbGetHandle(), [&added](QSqlDatabase& db, QString* error) {
            QSqlQuery columns(db);
            if (!SqlTransaction::exec(columns, QStringLiteral("PRAGMA table_info(observations)"),
                                      {}, error)) {
                return false;
            }
            bool hasFlockId = false;
            while (columns.next()) {
                hasFlockId = hasFlockId || columns.value(1).toString() == QLatin1String("flock_id");
            }
            columns.finish();
            if (hasFlockId) {
                return true;
            }
            added = true;
            return SqlTransaction::exec(
                db, QStringLiteral("ALTER TABLE observations ADD COLUMN flock_id text"), {}, error);
        });
    // Logged once the transaction has ended: the log shares the connection.
    if (!error.isEmpty()) {
        m_log.logger(QStringLiteral("ERROR"), QStringLiteral("error in migrateDatabase: ") + error);
    } else if (added) {
        m_log.logger(
            QStringLiteral("INFO"),
            QStringLiteral("Migrating database: adding flock_id column to observations table."));
    }
}

void ObservationDatabase::recreateDatabase()
{
    const QString error = SqlTransaction::run(dbGetHandle(), [](QSqlDatabase& db, QString* error) {
        for (const QString& table : ObservationSchema::droppedOnRecreate()) {
            // Table names come from the fixed list above, never from input.
            if (!SqlTransaction::exec(db, QStringLiteral("DROP TABLE IF EXISTS ") + table, {},
                                      error)) {
                return false;
            }
        }
        return true;
    });
    if (!error.isEmpty()) {
        m_log.logger(QStringLiteral("ERROR"),
                     QStringLiteral("error in recreateDatabase: ") + error);
        return;
    }
    dbInit();
}

bool ObservationDatabase::clearData()
{
    const QString error = SqlTransaction::run(dbGetHandle(), [](QSqlDatabase& db, QString* error) {
        return SqlTransaction::exec(db, QStringLiteral("DELETE FROM observations"), {}, error);
    });
    if (!error.isEmpty()) {
        m_log.logger(QStringLiteral("ERROR"), QStringLiteral("error in clearData: ") + error);
        return false;
    }
    emit dataCleared();
    return true;
}

QString ObservationDatabase::insertObservation(const ObservationRow& row)
{
    return insertRow(row, QStringLiteral("INSERT OR REPLACE INTO"));
}

QString ObservationDatabase::insertTrackPoint(const ObservationRow& row)
{
    return insertRow(row, QStringLiteral("INSERT INTO"));
}

QString ObservationDatabase::insertRow(const ObservationRow& row, const QString& verb)
{
    if (row.isEmpty()) {
        return QStringLiteral("no values to store");
    }
    // Column names are checked against the table when the row is built.
    const QString sql = insertStatement(row, verb);
    return SqlTransaction::run(dbGetHandle(), [&](QSqlDatabase& db, QString* error) {
        return SqlTransaction::exec(db, sql, row.values(), error);
    });
}

QString ObservationDatabase::insertNewObservation(ObservationRow& row)
{
    QDateTime moment = QDateTime(QDate::fromString(row.value(QStringLiteral("date")).toString(),
                                                   QStringLiteral("yyyy-MM-dd")),
                                 QTime::fromString(row.value(QStringLiteral("time")).toString(),
                                                   QStringLiteral("HH:mm:ss")));
    return SqlTransaction::run(dbGetHandle(), [&](QSqlDatabase& db, QString* error) {
        // Two observations of one second would share the row's key: the later one
        // moves on to the next second that is free.
        bool taken = true;
        while (moment.isValid()) {
            if (!userRowAt(db, row.value(QStringLiteral("date")).toString(),
                           row.value(QStringLiteral("time")).toString(), &taken, error)) {
                return false;
            }
            if (!taken) {
                break;
            }
            moment = moment.addSecs(1);
            row.set(QStringLiteral("date"), moment.toString(QStringLiteral("yyyy-MM-dd")));
            row.set(QStringLiteral("time"), moment.toString(QStringLiteral("HH:mm:ss")));
        }
        return SqlTransaction::exec(db, insertStatement(row, QStringLiteral("INSERT INTO")),
                                    row.values(), error);
    });
}

bool ObservationDatabase::observationExistsAt(const QString& date, const QString& time,
                                              QString* error)
{
    bool exists = false;
    *error = SqlTransaction::run(dbGetHandle(), [&](QSqlDatabase& db, QString* failure) {
        return userRowAt(db, date, time, &exists, failure);
    });
    return exists;
}

QList<QVariantMap> ObservationDatabase::selectRows(const QString& sql, const QVariantList& values,
                                                   QString* error)
{
    QList<QVariantMap> rows;
    *error = SqlTransaction::run(dbGetHandle(), [&](QSqlDatabase& db, QString* failure) {
        QSqlQuery query(db);
        if (!SqlTransaction::exec(query, sql, values, failure)) {
            return false;
        }
        while (query.next()) {
            QVariantMap row;
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i) {
                row.insert(record.fieldName(i), query.value(i));
            }
            rows << row;
        }
        return true;
    });
    return rows;
}

QVariantMap ObservationDatabase::lastObservationOn(const QString& date, QString* error)
{
    const QList<QVariantMap> rows =
        selectRows(QStringLiteral("SELECT * FROM observations WHERE type = 'USER' AND date = ? "
                                  "ORDER BY time DESC LIMIT 1"),
                   {date}, error);
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

QList<QVariantMap> ObservationDatabase::observationsAfter(const QString& date, QString* error)
{
    return selectRows(QStringLiteral("SELECT * FROM observations WHERE type = 'USER' AND date > ? "
                                     "ORDER BY date DESC, time DESC"),
                      {date}, error);
}

QList<QVariantList> ObservationDatabase::positionsOn(const QString& date, int limit, QString* error)
{
    QList<QVariantList> positions;
    for (const QVariantMap& row :
         selectRows(QStringLiteral("SELECT latitude_wgs84, longitude_wgs84 FROM observations "
                                   "WHERE date = ? ORDER BY date, time DESC LIMIT ?"),
                    {date, limit}, error)) {
        positions << QVariantList{row.value(QStringLiteral("latitude_wgs84")),
                                  row.value(QStringLiteral("longitude_wgs84"))};
    }
    return positions;
}
