#pragma once

#include "EsasRow.h"
#include "StoreResult.h"

#include <functional>
#include <optional>
#include <QString>
#include <QStringView>

// Streams the observation and track rows of a database file to the ESAS export, one at a
// time and in the order of their UTC moments, so that the export keeps per-bin sums only
// however long the cruise. It reads on a connection of its own that never writes, in one
// snapshot, so it may run on any thread while keying goes on.
class EsasRowReader
{
public:
    using Visit = std::function<void(const EsasRow&)>;
    // done of total rows read so far.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    explicit EsasRowReader(QString databaseFile);

    // Visits every "GPS" and "USER" row in UTC order: the stored local order where every
    // row carries one zone offset (as on most cruises), otherwise ordered by the UTC moment
    // (rows without an offset, which have none, first).
    StoreResult read(const Visit& visit, const Progress& progress = {}) const;

    // The UTC moment, in seconds since the epoch, of a stored local date and time through
    // the offset that ends gps_time ("...-0800", "...+05:30", "...Z"); none without one.
    static std::optional<qint64> utcOf(QStringView date, QStringView time, QStringView gpsTime);

private:
    QString m_file;
};
