#pragma once

#include "DatabaseConnection.h"
#include "ObservationRow.h"

#include <QObject>
#include <QSqlDatabase>
#include <QVariantMap>

class DiagnosticLog;

// The observation database: creation and migration of its tables, clearing and
// re-creation, and the row writers that submission, track logging and import use.
// Every operation opens the database afresh and runs in a transaction of its own;
// failures are logged and never stop the program.
class ObservationDatabase : public QObject
{
    Q_OBJECT

public:
    ObservationDatabase(const DatabaseConnection& connection, DiagnosticLog& log,
                        QObject* parent = nullptr);

    // The open database, or an invalid handle after logging the failure.
    QSqlDatabase dbGetHandle();

    Q_INVOKABLE void dbInit();
    Q_INVOKABLE void migrateDatabase();
    Q_INVOKABLE void recreateDatabase();
    // Deletes every observation row; emits dataCleared() when that succeeded.
    Q_INVOKABLE bool clearData();

    // Stores an observation row; a row of the same date, time and type is replaced.
    // Returns the error text, empty on success.
    QString insertObservation(const ObservationRow& row);
    // Stores a new observation row at its date and time or, when a "USER" row is
    // already stored at that second, at the next free second; `row` then holds the
    // date and time it was stored at. Returns the error text, empty on success.
    QString insertNewObservation(ObservationRow& row);
    // Stores a track-point row; a row of the same date, time and type makes it fail.
    QString insertTrackPoint(const ObservationRow& row);

    // Whether a "USER" row is stored at that date and time.
    bool observationExistsAt(const QString& date, const QString& time, QString* error);
    // The latest "USER" row of the date (by time), every column by name; empty when none.
    QVariantMap lastObservationOn(const QString& date, QString* error);
    // The "USER" rows dated after `date`, newest first, every column by name.
    QList<QVariantMap> observationsAfter(const QString& date, QString* error);
    // Latitude and longitude of the rows of one date, newest first, at most `limit`.
    QList<QVariantList> positionsOn(const QString& date, int limit, QString* error);

    const DatabaseConnection& connection() const { return m_connection; }

signals:
    // The observations were deleted: the running record number starts again.
    void dataCleared();

private:
    QString insertRow(const ObservationRow& row, const QString& verb);
    QList<QVariantMap> selectRows(const QString& sql, const QVariantList& values, QString* error);
    QString createObservationsTable();
    QString createLogTable();

    DatabaseConnection m_connection;
    DiagnosticLog& m_log;
};
