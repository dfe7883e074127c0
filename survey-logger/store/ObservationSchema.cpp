#include "ObservationSchema.h"

const QList<ObservationSchema::Column>& ObservationSchema::columns()
{
    static const QList<Column> list = {
        {"vessel", "text"},
        {"tx_width", "text"},
        {"trip_id", "text"},
        {"transect", "text"},
        {"record", "integer"},
        {"port_observer", "text"},
        {"starboard_observer", "text"},
        {"port_condition", "text"},
        {"starboard_condition", "text"},
        {"beaufort", "integer"},
        {"weather", "text"},
        {"cloud_cover", "text"},
        {"fog_conc", "text"},
        {"ice_type", "text"},
        {"ice_conc", "text"},
        {"on_off_transect", "text"},
        {"obs_side_io", "text"},
        {"obs_side_ps", "text"},
        {"species", "text"},
        {"count", "integer"},
        {"behavior", "text"},
        {"behavior_secondary", "text"},
        {"age", "text"},
        {"sex", "text"},
        {"plumage", "text"},
        {"distance", "integer"},
        {"angle", "integer"},
        {"bin", "text"},
        {"user_select_1", ""},
        {"user_select_2", ""},
        {"user_text", ""},
        {"user_numeric", ""},
        {"latitude_wgs84", "text"},
        {"longitude_wgs84", "text"},
        {"date", "text"},
        {"time", "text"},
        {"comments", "text"},
        {"flock_id", "text"},
        {"gps_time", "text"},
        {"type", "text"},
    };
    return list;
}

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
    static const QStringList names = columnNames();
    return names.contains(name);
}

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
    return QStringLiteral("CREATE TABLE IF NOT EXISTS observations (") +
           definitions.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString ObservationSchema::createObservationIndex()
{
    return QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS observation_id_key ON observations (date, time, type)");
}

QString ObservationSchema::createLogTable()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS log (ts text, level text, message text)");
}

QStringList ObservationSchema::droppedOnRecreate()
{
    return {QStringLiteral("observations"), QStringLiteral("log"), QStringLiteral("settings"),
            QStringLiteral("track_log")};
}
