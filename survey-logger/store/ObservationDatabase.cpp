#include "ObservationDatabase.h"

#include "../shell/DiagnosticLog.h"
#include "ObservationSchema.h"
#include "SqlTransaction.h"

#include <QSqlQuery>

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
               (SqlTransaction::exec(db, ObservationSchema::createObservationsTable(), {},
                                     error) &&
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
    const QString error =
        SqlTransaction::run(dbGetHandle(), [](QSqlDatabase& db, QString* error) {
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
    const QString error =
        SqlTransaction::run(dbGetHandle(), [](QSqlDatabase& db, QString* error) {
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
    QStringList placeholders;
    placeholders.fill(QStringLiteral("?"), row.columns().size());
    const QString sql = verb + QStringLiteral(" observations (") +
                        row.columns().join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                        placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    return SqlTransaction::run(dbGetHandle(), [&](QSqlDatabase& db, QString* error) {
        return SqlTransaction::exec(db, sql, row.values(), error);
    });
}
