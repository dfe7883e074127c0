#pragma once

#include "DatabaseConnection.h"
#include "ObservationRow.h"
#include "StoreResult.h"
#include "StoreValue.h"

#include <functional>
#include <QObject>
#include <QSqlDatabase>
#include <QVariantMap>

class DiagnosticLog;
class SqliteStatement;

// The observation database: creation and migration of its tables, clearing and
// re-creation, and the row writers that submission, track logging and import use.
// Every operation opens the database afresh and runs in a transaction of its own
// and returns its outcome; failures never stop the program.
class ObservationDatabase : public QObject
{
    Q_OBJECT

public:
    ObservationDatabase(const DatabaseConnection& connection, DiagnosticLog& log,
                        QObject* parent = nullptr);

    // The open database, or an invalid handle after logging the failure.
    QSqlDatabase dbGetHandle();

    // Creation, migration and re-creation log their failures with the texts of the
    // log and also return them.
    Q_INVOKABLE StoreResult dbInit();
    Q_INVOKABLE StoreResult migrateDatabase();
    Q_INVOKABLE StoreResult recreateDatabase();
    // Deletes every observation row (logging a failure); emits dataCleared() when
    // that succeeded.
    Q_INVOKABLE StoreResult clearData();

    // Stores an observation row; a row of the same date, time and type is replaced.
    StoreResult insertObservation(const ObservationRow& row);
    // Stores a new observation row at its date and time or, when a "USER" row is
    // already stored at that second, at the next free second; `row` then holds the
    // date and time it was stored at.
    StoreResult insertNewObservation(ObservationRow& row);
    // Stores a track-point row; a row of the same date, time and type makes it fail.
    StoreResult insertTrackPoint(const ObservationRow& row);

    // The highest record number among the lastRows rows stored last (by the order they
    // were stored; all rows when lastRows is allRows), 0 when there are none.
    static constexpr int allRows = -1;
    StoreValue<int> highestRecord(int lastRows);
    // Whether a "USER" row is stored at that date and time.
    StoreValue<bool> observationExistsAt(const QString& date, const QString& time);
    // The latest "USER" row of the date (by time), every column by name; empty when none.
    StoreValue<QVariantMap> lastObservationOn(const QString& date);
    // The "USER" rows dated after `date`, newest first, every column by name.
    StoreValue<QList<QVariantMap>> observationsAfter(const QString& date);
    // Latitude and longitude of the rows of one date, newest first, at most `limit`.
    StoreValue<QList<QVariantList>> positionsOn(const QString& date, int limit);

    // The bulk readers of the review grid. rowIdsByDateAndTime: the row ids of one
    // date, or of all dates when date is empty, by date, time and type. readRows hands
    // visit the rows of those row ids that still exist, with their position in the
    // list: every column, in the order of the column table. Nothing is kept.
    StoreValue<QList<qint64>> rowIdsByDateAndTime(const QString& date);
    StoreResult
    readRows(const QList<qint64>& rowIds,
             const std::function<void(qsizetype index, const SqliteStatement& row)>& visit);
    // The distinct dates of stored rows earlier than date, newest first.
    StoreValue<QStringList> datesBefore(const QString& date);
    // Sets the row's columns on the "USER" row of that date and time; returns how many
    // rows changed.
    StoreValue<int> updateObservation(const QString& date, const QString& time,
                                      const ObservationRow& values);
    // The same for the row of that date, time, record number (null-safe: a missing
    // number finds a row without one) and type.
    StoreValue<int> updateRow(const QString& date, const QString& time, const QVariant& record,
                              const QString& type, const ObservationRow& values);

    const DatabaseConnection& connection() const { return m_connection; }

signals:
    // The observations were deleted.
    void dataCleared();

private:
    StoreResult insertRow(const ObservationRow& row, const QString& verb);
    StoreValue<int> update(const ObservationRow& values, const QString& where,
                           const QVariantList& keys);
    StoreValue<QList<QVariantMap>> selectRows(const QString& sql, const QVariantList& values);
    StoreResult createObservationsTable();
    StoreResult createLogTable();
    // Logs a failure at ERROR level as the prefix followed by the error text.
    StoreResult logged(const StoreResult& result, const QString& prefix);

    DatabaseConnection m_connection;
    DiagnosticLog& m_log;
};
