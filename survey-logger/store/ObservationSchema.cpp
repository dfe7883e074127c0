/*
 * Defines the `observations` columns once, as a static list, and derives everything else from that
 * list: a name hash for lookup, value types, item keys, the CSV order and headers, and the CREATE
 * statements. The list's order is the table's column order and the index ObservationRow uses for
 * each name, with the four fix columns appended after it. csvPosition is a separate order used
 * only for CSV. The column list and the name hash are built once and shared, while every name list
 * is built anew on each call.
 */
#include "ObservationSchema.h"

#include <cstring>

#include <QHash>

// Built on first call and never changed, so the pointers to its entries kept by the name hash and
// the CSV order stay valid for the whole run. Each csvPosition must be distinct and below the
// entry count, because inCsvOrder writes each entry into the slot at that position.
const QList<ObservationSchema::Column>& ObservationSchema::columns()
{
    using S = Source;
    // clang-format off
    static const QList<Column> list = {
        // column             type       item key             source          form key             track  CSV header            CSV
        {"vessel",            "text",    "vessel",            S::Survey,      "vessel",            true,  "Vessel",             0},
        {"tx_width",          "text",    "txWidth",           S::Survey,      "txWidth",           true,  "TxWidth",            1},
        {"trip_id",           "text",    "tripId",            S::Survey,      "tripId",            true,  "TripID",             2},
        {"transect",          "text",    "transect",          S::Survey,      "transect",          true,  "Transect",           3},
        {"record",            "integer", "record",            S::Computed,    "",                  false, "Record",             4},
        {"port_observer",     "text",    "portObserver",      S::Survey,      "portObserver",      true,  "PortObs",            5},
        {"starboard_observer","text",    "starboardObserver", S::Survey,      "starboardObserver", true,  "StarboardObs",       6},
        {"port_condition",    "text",    "portCondition",     S::Survey,      "portCondition",     true,  "PortCondition",      7},
        {"starboard_condition","text",   "starboardCondition",S::Survey,      "starboardCondition",true,  "StarboardCondition", 8},
        {"beaufort",          "integer", "beaufort",          S::Survey,      "beaufort",          true,  "Beaufort",           9},
        {"weather",           "text",    "weather",           S::Survey,      "weather",           true,  "Weather",            10},
        {"cloud_cover",       "text",    "cloudCover",        S::Survey,      "cloudCover",        true,  "CloudCover",         11},
        {"fog_conc",          "text",    "fogConc",           S::Survey,      "fogConc",           true,  "FogConc",            12},
        {"ice_type",          "text",    "iceType",           S::Survey,      "iceType",           true,  "IceType",            13},
        {"ice_conc",          "text",    "iceConc",           S::Survey,      "iceConc",           true,  "IceConc",            14},
        {"on_off_transect",   "text",    "onOffTransect",     S::Survey,      "onOffTransect",     true,  "On/OffTx",           15},
        {"obs_side_io",       "text",    "obsSideIO",         S::Observation, "obsSideIO",         false, "ObsSideIO",          17},
        {"obs_side_ps",       "text",    "obsSidePS",         S::Observation, "obsSidePS",         false, "ObsSidePS",          18},
        {"species",           "text",    "species",           S::Observation, "species",           false, "Species",            19},
        {"count",             "integer", "count",             S::Observation, "count",             false, "Count",              20},
        {"behavior",          "text",    "primaryBehavior",   S::Observation, "primaryBehavior",   false, "PrimaryBehavior",    21},
        {"behavior_secondary","text",    "secondaryBehavior", S::Observation, "secondaryBehavior", false, "SecondaryBehavior",  22},
        {"age",               "text",    "age",               S::Observation, "age",               false, "Age",                23},
        {"sex",               "text",    "sex",               S::Observation, "sex",               false, "Sex",                24},
        {"plumage",           "text",    "plumage",           S::Observation, "plumage",           false, "Plumage",            25},
        {"distance",          "integer", "distance",          S::Observation, "distance",          false, "Distance",           26},
        {"angle",             "integer", "angle",             S::Observation, "angle",             false, "Angle",              27},
        {"bin",               "text",    "bin",               S::Observation, "bin",               false, "Bin",                28},
        {"user_select_1",     "",        "userSelectOne",     S::Observation, "userSelectOne",     false, "UserSelect1",        29},
        {"user_select_2",     "",        "userSelectTwo",     S::Observation, "userSelectTwo",     false, "UserSelect2",        30},
        {"user_text",         "",        "userText",          S::Observation, "userText",          false, "UserText",           31},
        {"user_numeric",      "",        "userNumeric",       S::Observation, "userNumeric",       false, "UserNumeric",        32},
        {"latitude_wgs84",    "text",    "latitude",          S::Stamp,       "lat",               false, "Latitude",           33},
        {"longitude_wgs84",   "text",    "longitude",         S::Stamp,       "lon",               false, "Longitude",          34},
        {"date",              "text",    "date",              S::Stamp,       "date",              false, "Date",               35},
        {"time",              "text",    "time",              S::Stamp,       "time",              false, "Time",               36},
        {"comments",          "text",    "comments",          S::Observation, "comments",          false, "Comments",           38},
        {"flock_id",          "text",    "flockId",           S::Observation, "flockId",           true,  "FlockId",            39},
        {"gps_time",          "text",    "",                  S::Computed,    "",                  false, "GPSTime",            37},
        {"type",              "text",    "type",              S::Computed,    "",                  false, "Type",               16},
    };
    // clang-format on
    return list;
}

// Names in table order, the same order the CREATE statement uses.
QStringList ObservationSchema::columnNames()
{
    QStringList names;
    for (const Column& column : columns()) {
        names << QString::fromLatin1(column.name);
    }
    return names;
}

bool ObservationSchema::hasColumn(const QString& name)
{
    return column(name) != nullptr;
}

// Columns named in this table take their special type by name. Any other column is Integer when
// declared "integer" and Text otherwise, which covers the four user columns declared with no type.
// For example, "count" is Integer, while "latitude_wgs84" is Latitude though declared "text".
ObservationSchema::ValueType ObservationSchema::valueType(const Column& column)
{
    const struct
    {
        const char* column;
        ValueType type;
    } named[] = {{"latitude_wgs84", ValueType::Latitude},
                 {"longitude_wgs84", ValueType::Longitude},
                 {"date", ValueType::Date},
                 {"time", ValueType::Time},
                 {"gps_time", ValueType::Timestamp},
                 {"type", ValueType::RecordType}};
    for (const auto& entry : named) {
        if (std::strcmp(entry.column, column.name) == 0) {
            return entry.type;
        }
    }
    return std::strcmp(column.declaredType, "integer") == 0 ? ValueType::Integer : ValueType::Text;
}

// A missing name yields nullptr, the value() default, which hasColumn() reads as no column; the
// fix column names are not in this hash.
const ObservationSchema::Column* ObservationSchema::column(const QString& name)
{
    // Looked up for every value of every row stored: by hash, not by walking the table.
    static const QHash<QString, const Column*> byName = [] {
        QHash<QString, const Column*> table;
        for (const Column& candidate : columns()) {
            table.insert(QString::fromLatin1(candidate.name), &candidate);
        }
        return table;
    }();
    return byName.value(name, nullptr);
}

// Only columns with a non-empty key are listed; gps_time has none, so 39 of the 40 columns give a
// key.
QStringList ObservationSchema::itemKeys()
{
    QStringList keys;
    for (const Column& column : columns()) {
        if (*column.key) {
            keys << QString::fromLatin1(column.key);
        }
    }
    return keys;
}

namespace {

// The columns by their CSV position.
QList<const ObservationSchema::Column*> inCsvOrder()
{
    const QList<ObservationSchema::Column>& all = ObservationSchema::columns();
    // Every position starts null and is filled by the column that names it; with positions 0 to 39
    // each used once, every entry is filled.
    QList<const ObservationSchema::Column*> ordered(all.size(), nullptr);
    for (const ObservationSchema::Column& column : all) {
        ordered[column.csvPosition] = &column;
    }
    return ordered;
}

} // namespace

// Position 16 holds "type", so the header "Type" comes between "On/OffTx" and "ObsSideIO", though
// type is the last column of the table.
QStringList ObservationSchema::csvHeaders()
{
    QStringList headers;
    for (const Column* column : inCsvOrder()) {
        headers << QString::fromLatin1(column->csvHeader);
    }
    return headers;
}

// Same order as csvHeaders(), so the two lists pair up index by index.
QStringList ObservationSchema::columnsInCsvOrder()
{
    QStringList names;
    for (const Column* column : inCsvOrder()) {
        names << QString::fromLatin1(column->name);
    }
    return names;
}

// These come after the 40 columns, both in the CREATE statement and in ObservationRow's slot
// order; they have no item key, form field or CSV place.
const QList<ObservationSchema::FixColumn>& ObservationSchema::fixColumns()
{
    static const QList<FixColumn> list = {
        {"fix_satellites", "integer"},
        {"fix_hdop", "real"},
        {"fix_quality", "integer"},
        {"fix_age", "integer"},
    };
    return list;
}

QStringList ObservationSchema::fixColumnNames()
{
    QStringList names;
    for (const FixColumn& column : fixColumns()) {
        names << QString::fromLatin1(column.name);
    }
    return names;
}

// Column order follows columns() and then fixColumns(), matching the table indices ObservationRow
// computes. A column with an empty declared type gets its bare name, such as "user_text", and so
// has no declared type in SQLite; the others read like "count integer". IF NOT EXISTS leaves an
// existing table unchanged, so columns added to the list do not reach a database created earlier.
QString ObservationSchema::createObservationsTable()
{
    QStringList definitions;
    for (const Column& column : columns()) {
        QString definition = QString::fromLatin1(column.name);
        if (*column.declaredType) {
            definition += QLatin1Char(' ') + QString::fromLatin1(column.declaredType);
        }
        definitions << definition;
    }
    for (const FixColumn& column : fixColumns()) {
        definitions << QString::fromLatin1(column.name) + QLatin1Char(' ') +
                           QString::fromLatin1(column.declaredType);
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS observations (") +
           definitions.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Makes date, time and type unique together: a second row with the same three values conflicts
// with the index instead of being stored beside the first.
QString ObservationSchema::createObservationIndex()
{
    return QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS observation_id_key ON observations (date, time, type)");
}

// Three text columns with no key or index, so identical entries can repeat.
QString ObservationSchema::createLogTable()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS log (ts text, level text, message text)");
}

QStringList ObservationSchema::droppedOnRecreate()
{
    return {QStringLiteral("observations"), QStringLiteral("log"), QStringLiteral("settings"),
            QStringLiteral("track_log")};
}

// Walks every column that has an item key, so the item always holds those 39 entries whatever the
// row carries. A column missing from row and a NULL both become empty text; other values go
// through toString().
QVariantMap ObservationSchema::itemFromRow(const QVariantMap& row)
{
    QVariantMap item;
    for (const Column& column : columns()) {
        if (*column.key) {
            const QVariant value = row.value(QString::fromLatin1(column.name));
            item.insert(QString::fromLatin1(column.key),
                        value.isNull() ? QString() : value.toString());
        }
    }
    return item;
}
