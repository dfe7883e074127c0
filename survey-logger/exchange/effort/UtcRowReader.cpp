#include "UtcRowReader.h"

#include "ReadOnlyDatabase.h"
#include "store/ObservationSchema.h"
#include "store/SqliteStatement.h"
#include "store/StoredMoment.h"
#include "StoredFixColumns.h"

#include <cmath>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr qint64 secondsPerDay = 86400;
constexpr qint64 julianDayOfEpoch = 2440588;
constexpr int progressEvery = 4096;

// The columns read, in this order.
enum Column
{
    Type,
    Date,
    Time,
    GpsTime,
    OnOff,
    Transect,
    Width,
    PortObserver,
    StarboardObserver,
    PortCondition,
    StarboardCondition,
    Beaufort,
    Latitude,
    Longitude,
    Record,
    Species,
    Count,
    Bin,
    Behaviour,
    SecondaryBehaviour,
    Age,
    Sex,
    Plumage,
    Flock,
    Comments,
    Trip,
    Distance,
    Angle,
    Vessel,
    FixSatellites, // the fix's quality, as StoredFixColumns selects it
    FixHdop,
    FixQuality,
    FixAge,
    ColumnCount
};

// The columns after the leading ones (type, date, time, gps_time) that a SurveyRow takes.
QStringList surveyColumns()
{
    return {"on_off_transect",
            "transect",
            "tx_width",
            "port_observer",
            "starboard_observer",
            "port_condition",
            "starboard_condition",
            "beaufort",
            "latitude_wgs84",
            "longitude_wgs84",
            "record",
            "species",
            "count",
            "bin",
            "behavior",
            "behavior_secondary",
            "age",
            "sex",
            "plumage",
            "flock_id",
            "comments",
            "trip_id",
            "distance",
            "angle",
            "vessel"};
}

// A stored number of the fix's quality; -1 where there is none.
double fixValueOf(const SqliteStatement& row, int column)
{
    if (row.kind(column) == SqliteStatement::Kind::Null) {
        return -1;
    }
    bool ok = false;
    const double value = QString::fromUtf8(row.utf8(column)).toDouble(&ok);
    return ok && std::isfinite(value) && value >= 0 ? value : -1;
}

// The rows of the dates, with the columns asked for after the leading ones; ?1 and ?2 the
// first and last date where given.
QString selectOf(const QStringList& columns, const UtcRowReader::Dates& dates)
{
    QString select = QStringLiteral("SELECT type, date, time, gps_time");
    for (const QString& column : columns) {
        select += QStringLiteral(", ") + column;
    }
    select += QStringLiteral(" FROM observations WHERE type IN ('GPS', 'USER') ");
    if (!dates.from.isEmpty()) {
        select += QStringLiteral("AND date >= ?1 ");
    }
    if (!dates.to.isEmpty()) {
        select += QStringLiteral("AND date <= ?2 ");
    }
    return select;
}

// Whole decimal digits of a fixed place; -1 when any is not a digit.
int digits(QStringView text, qsizetype from, int count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!text.at(i).isDigit()) {
            return -1;
        }
        value = value * 10 + text.at(i).digitValue();
    }
    return value;
}

// The offset from UTC in seconds that ends a stamp; none when it ends otherwise.
std::optional<int> zoneOffsetOf(QStringView stamp)
{
    if (stamp.endsWith(u'Z')) {
        return 0;
    }
    const bool colon = stamp.size() >= 6 && stamp.at(stamp.size() - 3) == u':';
    const qsizetype sign = stamp.size() - (colon ? 6 : 5);
    if (sign < 1 || (stamp.at(sign) != u'+' && stamp.at(sign) != u'-')) {
        return std::nullopt;
    }
    const int hours = digits(stamp, sign + 1, 2);
    const int minutes = digits(stamp, sign + (colon ? 4 : 3), 2);
    if (hours < 0 || hours > 14 || minutes < 0 || minutes > 59) {
        return std::nullopt;
    }
    return (hours * 3600 + minutes * 60) * (stamp.at(sign) == u'-' ? -1 : 1);
}

// Text values as a tab-separated field holds them: trimmed, tabs and line breaks made blanks. Most
// columns of consecutive rows (the survey conditions of track points) hold the same text:
// the text of the row before is kept per column and shared when the bytes are the same.
class FieldTexts
{
public:
    QString operator()(const SqliteStatement& row, int column)
    {
        const QByteArrayView bytes = row.utf8(column);
        Last& last = m_last[column];
        if (bytes == QByteArrayView(last.bytes)) {
            return last.text;
        }
        last.bytes = bytes.toByteArray();
        last.text = textOf(bytes);
        return last.text;
    }

private:
    struct Last
    {
        QByteArray bytes;
        QString text;
    };

    static QString textOf(QByteArrayView bytes)
    {
        if (bytes.isEmpty()) {
            return QString();
        }
        QString value = QString::fromUtf8(bytes);
        for (QChar& c : value) {
            if (c == u'\t' || c == u'\n' || c == u'\r') {
                c = u' ';
            }
        }
        return value.trimmed();
    }

    Last m_last[ColumnCount];
};

// A stored coordinate: a finite number within its range, or none.
std::optional<double> coordinateOf(const SqliteStatement& row, int column, double limit)
{
    if (row.kind(column) == SqliteStatement::Kind::Null) {
        return std::nullopt;
    }
    bool ok = false;
    const QByteArrayView bytes = row.utf8(column);
    const double value =
        QByteArray::fromRawData(bytes.data(), bytes.size()).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > limit) {
        return std::nullopt;
    }
    return value;
}

SurveyRow rowOf(const SqliteStatement& row, std::optional<qint64> utc, FieldTexts& fieldText)
{
    SurveyRow r;
    r.type = fieldText(row, Type);
    r.date = fieldText(row, Date);
    r.time = fieldText(row, Time);
    r.utc = utc;
    r.onTransect = fieldText(row, OnOff) == QLatin1String("ON");
    r.transect = fieldText(row, Transect);
    r.width = fieldText(row, Width);
    r.portObserver = fieldText(row, PortObserver);
    r.starboardObserver = fieldText(row, StarboardObserver);
    r.portCondition = fieldText(row, PortCondition);
    r.starboardCondition = fieldText(row, StarboardCondition);
    r.beaufort = fieldText(row, Beaufort);
    const std::optional<double> latitude = coordinateOf(row, Latitude, 90);
    const std::optional<double> longitude = coordinateOf(row, Longitude, 180);
    r.hasPosition = latitude && longitude;
    r.latitude = latitude.value_or(0);
    r.longitude = longitude.value_or(0);
    r.record = fieldText(row, Record);
    r.fixSatellites = int(fixValueOf(row, FixSatellites));
    r.fixHdop = fixValueOf(row, FixHdop);
    r.fixAge = qint64(fixValueOf(row, FixAge));
    r.trip = fieldText(row, Trip);
    r.vessel = fieldText(row, Vessel);
    if (!r.isObservation()) {
        return r; // a track point has nothing more that the export uses
    }
    const QString stamp = fieldText(row, GpsTime);
    r.stampUtc =
        UtcRowReader::utcOf(QStringView(stamp).left(10), QStringView(stamp).mid(11, 8), stamp);
    r.species = fieldText(row, Species);
    r.count = fieldText(row, Count);
    r.bin = fieldText(row, Bin);
    r.behaviour = fieldText(row, Behaviour);
    r.secondaryBehaviour = fieldText(row, SecondaryBehaviour);
    r.age = fieldText(row, Age);
    r.sex = fieldText(row, Sex);
    r.plumage = fieldText(row, Plumage);
    r.flock = fieldText(row, Flock);
    r.comments = fieldText(row, Comments);
    r.distance = fieldText(row, Distance);
    r.angle = fieldText(row, Angle);
    return r;
}

// pelagrin_utc(date, time, gps_time): the UTC moment of a row for ordering in SQL.
void utcFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    auto text = [values](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(values[i])),
                                 sqlite3_value_bytes(values[i]));
    };
    const std::optional<qint64> utc = UtcRowReader::utcOf(text(0), text(1), text(2));
    if (utc) {
        sqlite3_result_int64(context, *utc);
    } else {
        sqlite3_result_null(context);
    }
}

struct CloseConnection
{
    void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

StoreResult failureOf(sqlite3* handle, const QString& what)
{
    return StoreResult::failure(what + QStringLiteral(": ") +
                                QString::fromUtf8(sqlite3_errmsg(handle)));
}

// One value of a one-row query, or a failure.
std::optional<qint64> single(sqlite3* handle, const QString& sql, QString* error)
{
    SqliteStatement query(handle, sql);
    if (!query.next()) {
        *error = query.error().isEmpty() ? QStringLiteral("no result") : query.error();
        return std::nullopt;
    }
    return query.integer(0);
}

} // namespace

UtcRowReader::UtcRowReader(QString databaseFile) : m_file(std::move(databaseFile)) {}

std::optional<qint64> UtcRowReader::utcOf(QStringView date, QStringView time, QStringView gpsTime)
{
    const QDate day = StoredMoment::dateOf(date);
    const QTime clock = StoredMoment::timeOf(time);
    const std::optional<int> offset = zoneOffsetOf(gpsTime.trimmed());
    if (!day.isValid() || !clock.isValid() || !offset) {
        return std::nullopt;
    }
    return (day.toJulianDay() - julianDayOfEpoch) * secondsPerDay +
           clock.msecsSinceStartOfDay() / 1000 - *offset;
}

StoreResult UtcRowReader::read(const Visit& visit, const Restart& restart, const Progress& progress,
                               const Dates& dates) const
{
    FieldTexts fieldText;
    const QStringList fixColumns = [this] {
        const ReadOnlyDatabase database(m_file);
        return database.ok() ? StoredFixColumns::selectItems(database.handle())
                             : ObservationSchema::fixColumnNames();
    }();
    return readStored(
        surveyColumns() + fixColumns, dates,
        [&visit, &fieldText](const SqliteStatement& row, std::optional<qint64> utc) {
            visit(rowOf(row, utc, fieldText));
        },
        restart, progress);
}

StoreResult UtcRowReader::readStored(const QStringList& columns, const Dates& dates,
                                     const VisitStored& visit, const Restart& restart,
                                     const Progress& progress) const
{
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(m_file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Connection connection(raw);
    if (opened != SQLITE_OK) {
        return failureOf(raw, QStringLiteral("cannot open ") + m_file);
    }
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_create_function_v2(raw, "pelagrin_utc", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               utcFunction, nullptr, nullptr, nullptr);
    // One snapshot for the count and every pass over the rows.
    if (sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return failureOf(raw, QStringLiteral("cannot read ") + m_file);
    }
    qint64 total = 0;
    if (progress) {
        QString error;
        const std::optional<qint64> count =
            single(raw, QStringLiteral("SELECT COUNT(*) FROM observations"), &error);
        if (!count) {
            return StoreResult::failure(QStringLiteral("cannot read ") + m_file + ": " + error);
        }
        total = *count;
    }
    // The stored local order is the UTC order while every row carries one zone offset, as
    // on most cruises, and the index serves it; a clock that changed zone on the way shows
    // as a moment earlier than one before it, and the rows are read again by UTC moment.
    const QString select = selectOf(columns, dates);
    const StoreValue<bool> inOrder = pass(raw, select + QStringLiteral("ORDER BY date, time, type"),
                                          dates, true, visit, progress, total);
    if (!inOrder.ok() || inOrder.value()) {
        return inOrder.result();
    }
    restart();
    return pass(raw, select + QStringLiteral("ORDER BY pelagrin_utc(date, time, gps_time), type"),
                dates, false, visit, progress, total)
        .result();
}

StoreValue<bool> UtcRowReader::pass(sqlite3* handle, const QString& select, const Dates& dates,
                                    bool stopOutOfOrder, const VisitStored& visit,
                                    const Progress& progress, qint64 total) const
{
    SqliteStatement rows(handle, select);
    if (!dates.from.isEmpty()) {
        rows.bindText(0, dates.from);
    }
    if (!dates.to.isEmpty()) {
        rows.bindText(1, dates.to);
    }
    FieldTexts fieldText; // of the leading columns
    qint64 done = 0;
    std::optional<qint64> latest;
    while (rows.next()) {
        const std::optional<qint64> utc =
            utcOf(fieldText(rows, Date), fieldText(rows, Time), fieldText(rows, GpsTime));
        if (utc && latest && *utc < *latest && stopOutOfOrder) {
            return false;
        }
        latest = utc ? std::max(*utc, latest.value_or(*utc)) : latest;
        visit(rows, utc);
        if (++done % progressEvery == 0 && progress) {
            progress(std::min(done, total), total);
        }
    }
    if (!rows.error().isEmpty() || !rows.ok()) {
        return StoreResult::failure(QStringLiteral("cannot read ") + m_file + ": " + rows.error());
    }
    if (progress) {
        progress(total, total);
    }
    return true;
}
