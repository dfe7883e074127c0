/*
 * Turns a row read with selectList into the values of the observation layers' fields, typed after
 * the column table, and also pulls out the position, UTC time, distance, angle and labels.
 * observationFields builds the field list once: the schema columns, then course and perpendicular
 * distance, then the fix columns. rowOf fills values in that same order, so value i always belongs
 * to field i, and courseField and perpendicularField depend on the schema's column count. A caller
 * reads a row with rowOf, works out the course, then calls setComputed to fill the two empty
 * places.
 */
#include "GisFields.h"

#include "exchange/effort/UtcRowReader.h"
#include "store/ObservationSchema.h"
#include "store/SqliteStatement.h"
#include "store/StoredMoment.h"

#include <cmath>
#include <QDateTime>

namespace {

using Type = ObservationSchema::ValueType;
using FieldType = GisWriter::FieldType;

// Text and RecordType fall through to the Text return below the switch, as would any value outside
// the enum.
FieldType fieldTypeOf(Type type)
{
    switch (type) {
    case Type::Integer:
        return FieldType::Integer;
    case Type::Latitude:
    case Type::Longitude:
        return FieldType::Real;
    case Type::Date:
        return FieldType::Date;
    case Type::Time:
        return FieldType::Time;
    case Type::Timestamp:
        return FieldType::Timestamp;
    case Type::Text:
    case Type::RecordType:
        break;
    }
    return FieldType::Text;
}

QString textOf(const SqliteStatement& row, int column)
{
    return QString::fromUtf8(row.utf8(column));
}

// A value stored as an integer is taken as it is; anything else is parsed from its trimmed text,
// so " 12" gives 12 and "ca 20" gives none.
std::optional<qint64> wholeNumberOf(const SqliteStatement& row, int column)
{
    if (row.kind(column) == SqliteStatement::Kind::Integer) {
        return row.integer(column);
    }
    bool ok = false;
    const qint64 value = textOf(row, column).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Numbers stored as integer or real are read directly, and text is parsed. Infinite, NaN and
// out-of-range values give none: latitude "91.2" against the limit 90 is refused and left out.
std::optional<double> realOf(const SqliteStatement& row, int column, double limit)
{
    double value = 0;
    if (row.kind(column) == SqliteStatement::Kind::Integer ||
        row.kind(column) == SqliteStatement::Kind::Real) {
        value = row.real(column);
    } else {
        bool ok = false;
        value = textOf(row, column).trimmed().toDouble(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    return std::isfinite(value) && std::abs(value) <= limit ? std::optional<double>(value)
                                                            : std::nullopt;
}

// gps_time's local date and time with its zone offset.
std::optional<QDateTime> timestampOf(QStringView text)
{
    // At least "yyyy-MM-dd hh:mm:ss" is needed: the date is read from characters 0 to 9 and the
    // clock from 11 to 18, and the whole text goes to utcOf, which works out the true UTC second.
    const QStringView trimmed = text.trimmed();
    if (trimmed.size() < 19) {
        return std::nullopt;
    }
    const QDate day = StoredMoment::dateOf(trimmed.left(10));
    const QTime clock = StoredMoment::timeOf(trimmed.mid(11, 8));
    const std::optional<qint64> utc =
        UtcRowReader::utcOf(trimmed.left(10), trimmed.mid(11, 8), trimmed);
    if (!day.isValid() || !clock.isValid() || !utc) {
        return std::nullopt;
    }
    // Reading the local date and clock as if they were UTC and subtracting the true UTC gives the
    // zone offset: local 14:00 against UTC 12:00 gives 7200 seconds, +02:00.
    const qint64 local = QDateTime(day, clock, Qt::UTC).toSecsSinceEpoch();
    return QDateTime(day, clock, Qt::OffsetFromUTC, int(local - *utc));
}

// The value of a column as its field takes it; none (and named) when it does not fit.
std::optional<QVariant> valueOf(const SqliteStatement& row, int column, Type type)
{
    // A stored NULL is an empty value, not a misfit, so it is never named in leftOut.
    if (row.kind(column) == SqliteStatement::Kind::Null) {
        return QVariant();
    }
    switch (type) {
    case Type::Integer: {
        const std::optional<qint64> value = wholeNumberOf(row, column);
        return value ? std::optional<QVariant>(QVariant(*value)) : std::nullopt;
    }
    case Type::Latitude:
    case Type::Longitude: {
        const std::optional<double> value =
            realOf(row, column, type == Type::Latitude ? 90.0 : 180.0);
        return value ? std::optional<QVariant>(QVariant(*value)) : std::nullopt;
    }
    case Type::Date: {
        const QDate day = StoredMoment::dateOf(textOf(row, column).trimmed());
        return day.isValid() ? std::optional<QVariant>(QVariant(day)) : std::nullopt;
    }
    case Type::Time: {
        const QTime clock = StoredMoment::timeOf(textOf(row, column).trimmed());
        return clock.isValid() ? std::optional<QVariant>(QVariant(clock)) : std::nullopt;
    }
    case Type::Timestamp: {
        const std::optional<QDateTime> moment = timestampOf(textOf(row, column));
        return moment ? std::optional<QVariant>(QVariant(*moment)) : std::nullopt;
    }
    case Type::Text:
    case Type::RecordType:
        break;
    }
    // Text and record type go out as stored, without trimming.
    return QVariant(textOf(row, column));
}

// Gives -1 for a name that is not in the schema.
int indexOfColumn(const char* name)
{
    return int(ObservationSchema::columnNames().indexOf(QLatin1String(name)));
}

} // namespace

const QList<GisWriter::Field>& GisFields::observationFields()
{
    // Built on the first call and kept for the life of the program.
    static const QList<GisWriter::Field> fields = [] {
        QList<GisWriter::Field> all;
        for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
            all.append({QString::fromLatin1(column.name),
                        fieldTypeOf(ObservationSchema::valueType(column))});
        }
        // These two sit right after the schema columns. courseField and perpendicularField compute
        // their places from that position.
        all.append({QStringLiteral("ship_course_deg"), FieldType::Real});
        all.append({QStringLiteral("perpendicular_distance_m"), FieldType::Real});
        for (const ObservationSchema::FixColumn& column : ObservationSchema::fixColumns()) {
            // A fix column declared "real" becomes a Real field, and any other declared type
            // becomes an Integer field.
            all.append({QString::fromLatin1(column.name), QByteArray(column.declaredType) == "real"
                                                              ? FieldType::Real
                                                              : FieldType::Integer});
        }
        return all;
    }();
    return fields;
}

int GisFields::fieldOf(const char* column)
{
    return indexOfColumn(column);
}

int GisFields::courseField()
{
    return int(ObservationSchema::columns().size());
}

int GisFields::perpendicularField()
{
    return courseField() + 1;
}

QString GisFields::selectList(const QStringList& fixColumns)
{
    // rowOf reads column i as schema column i and the fix columns after them, in the order of
    // ObservationSchema::fixColumns(). The list given here must follow that order.
    return (ObservationSchema::columnNames() + fixColumns).join(QStringLiteral(", "));
}

GisFields::Row GisFields::rowOf(const SqliteStatement& row)
{
    static const int latitude = indexOfColumn("latitude_wgs84");
    static const int longitude = indexOfColumn("longitude_wgs84");
    static const int date = indexOfColumn("date");
    static const int time = indexOfColumn("time");
    static const int gpsTime = indexOfColumn("gps_time");
    static const int distance = indexOfColumn("distance");
    static const int angle = indexOfColumn("angle");
    static const int record = indexOfColumn("record");

    Row converted;
    const QList<ObservationSchema::Column>& columns = ObservationSchema::columns();
    // A misfit is named as its column and stored text, for example count "ca 20", and its field is
    // left empty.
    for (int i = 0; i < columns.size(); ++i) {
        const std::optional<QVariant> value =
            valueOf(row, i, ObservationSchema::valueType(columns.at(i)));
        if (!value) {
            converted.leftOut << QStringLiteral("%1 \"%2\"")
                                     .arg(QString::fromLatin1(columns.at(i).name), textOf(row, i));
        }
        converted.values.append(value.value_or(QVariant()));
    }
    // These hold the places of the course and the perpendicular distance, so that the fix columns
    // land at their field indices.
    converted.values.append(QVariant());
    converted.values.append(QVariant());
    // The fix's quality, after the columns: a number where one is stored, else empty.
    for (int i = 0; i < ObservationSchema::fixColumns().size(); ++i) {
        const int at = int(columns.size()) + i;
        // Real fix values are bounded at 1e6. An integer fix value goes through valueOf, so text
        // that does not parse stays empty without being named.
        if (QByteArray(ObservationSchema::fixColumns().at(i).declaredType) == "real") {
            const std::optional<double> real =
                row.kind(at) == SqliteStatement::Kind::Null ? std::nullopt : realOf(row, at, 1e6);
            converted.values.append(real ? QVariant(*real) : QVariant());
        } else {
            converted.values.append(valueOf(row, at, Type::Integer).value_or(QVariant()));
        }
    }
    const QVariant& lat = converted.values.at(latitude);
    const QVariant& lon = converted.values.at(longitude);
    // A position exists only when both coordinates converted. A coordinate out of range was
    // emptied above, so its row has no position.
    if (!lat.isNull() && !lon.isNull()) {
        converted.position = GisWriter::Point{lat.toDouble(), lon.toDouble()};
    }
    // UTC comes from the raw stored texts of date, time and gps_time, not from the converted
    // values.
    converted.utc = UtcRowReader::utcOf(textOf(row, date), textOf(row, time), textOf(row, gpsTime));
    // Distance and angle are read from the converted values, so one that did not fit stays unset.
    if (!converted.values.at(distance).isNull()) {
        converted.distance = converted.values.at(distance).toDouble();
    }
    if (!converted.values.at(angle).isNull()) {
        converted.angle = converted.values.at(angle).toDouble();
    }
    converted.record = textOf(row, record);
    converted.moment = textOf(row, date) + QLatin1Char(' ') + textOf(row, time);
    converted.label = QStringLiteral("record %1 (%2)").arg(converted.record, converted.moment);
    return converted;
}

void GisFields::setComputed(Row& row, std::optional<double> course)
{
    // With no course, the course field stays empty.
    if (course) {
        row.values[courseField()] = *course;
    }
    // The perpendicular distance is |distance · sin(angle)|: 200 m at 30° gives 100 m, and 200 m
    // at 90° gives 200 m. It is set only when both are known.
    if (row.distance && row.angle) {
        row.values[perpendicularField()] =
            std::abs(*row.distance * std::sin(*row.angle * M_PI / 180.0));
    }
}
