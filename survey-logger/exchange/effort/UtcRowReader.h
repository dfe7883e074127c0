#pragma once

#include "store/SqliteStatement.h"
#include "store/StoreValue.h"
#include "SurveyRow.h"

#include <functional>
#include <optional>
#include <QString>
#include <QStringView>

// Streams the observation and track rows of a database file to an output, one at a
// time and in the order of their UTC moments, so that the export keeps per-bin sums only
// however long the cruise. It reads on a connection of its own that never writes, in one
// snapshot, so it may run on any thread while keying goes on.
class UtcRowReader
{
public:
    using Visit = std::function<void(const SurveyRow&)>;
    // What was visited is to be forgotten: the rows come again from the first.
    using Restart = std::function<void()>;
    // done of total rows read so far.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    explicit UtcRowReader(QString databaseFile);

    // The stored local dates (yyyy-MM-dd) of the rows to read, both included; empty: open.
    struct Dates
    {
        QString from;
        QString to;
    };

    // Visits every "GPS" and "USER" row in UTC order. The rows are read in their stored
    // local order, which is the UTC order while every row carries one zone offset (as on
    // most cruises); should a moment come before an earlier one (the computer's clock
    // changed zone on the way), restart is called and the rows come again, ordered by
    // their UTC moment (rows without an offset, which have none, first). Only the rows of
    // the dates where they are given.
    StoreResult read(const Visit& visit, const Restart& restart, const Progress& progress = {},
                     const Dates& dates = {}) const;

    // A stored row as it is read: the columns type, date, time and gps_time (0 to 3),
    // then those asked for, and its UTC moment (none without a zone offset).
    using VisitStored = std::function<void(const SqliteStatement& row, std::optional<qint64> utc)>;
    static constexpr int leadingColumns = 4;

    // As read(), for a reader that takes other columns than a SurveyRow holds (the data
    // checks take every column and the row id): the "GPS" and "USER" rows of the dates in
    // UTC order, each with the columns asked for (stored column names, "rowid" too) after
    // the leading ones.
    StoreResult readStored(const QStringList& columns, const Dates& dates, const VisitStored& visit,
                           const Restart& restart, const Progress& progress = {}) const;

    // The UTC moment, in seconds since the epoch, of a stored local date and time through
    // the offset that ends gps_time ("...-0800", "...+05:30", "...Z"); none without one.
    static std::optional<qint64> utcOf(QStringView date, QStringView time, QStringView gpsTime);

private:
    // One pass in an order; false when stopOutOfOrder and a moment came out of order.
    StoreValue<bool> pass(struct sqlite3* handle, const QString& select, const Dates& dates,
                          bool stopOutOfOrder, const VisitStored& visit, const Progress& progress,
                          qint64 total) const;

    QString m_file;
};
