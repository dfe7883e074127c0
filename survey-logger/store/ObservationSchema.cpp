#include "ObservationSchema.h"

const QList<ObservationSchema::Column>& ObservationSchema::columns()
{
    static const QList<Column> list = {
        {"vessel", "text", "vessel"},
        {"tx_width", "text", "txWidth"},
        {"trip_id", "text", "tripId"},
        {"transect", "text", "transect"},
        {"record", "integer", "record"},
        {"port_observer", "text", "portObserver"},
        {"starboard_observer", "text", "starboardObserver"},
        {"port_condition", "text", "portCondition"},
        {"starboard_condition", "text", "starboardCondition"},
        {"beaufort", "integer", "beaufort"},
        {"weather", "text", "weather"},
        {"cloud_cover", "text", "cloudCover"},
        {"fog_conc", "text", "fogConc"},
        {"ice_type", "text", "iceType"},
        {"ice_conc", "text", "iceConc"},
        {"on_off_transect", "text", "onOffTransect"},
        {"obs_side_io", "text", "obsSideIO"},
        {"obs_side_ps", "text", "obsSidePS"},
        {"species", "text", "species"},
        {"count", "integer", "count"},
        {"behavior", "text", "primaryBehavior"},
        {"behavior_secondary", "text", "secondaryBehavior"},
        {"age", "text", "age"},
        {"sex", "text", "sex"},
        {"plumage", "text", "plumage"},
        {"distance", "integer", "distance"},
        {"angle", "integer", "angle"},
        {"bin", "text", "bin"},
        {"user_select_1", "", "userSelectOne"},
        {"user_select_2", "", "userSelectTwo"},
        {"user_text", "", "userText"},
        {"user_numeric", "", "userNumeric"},
        {"latitude_wgs84", "text", "latitude"},
        {"longitude_wgs84", "text", "longitude"},
        {"date", "text", "date"},
        {"time", "text", "time"},
        {"comments", "text", "comments"},
        {"flock_id", "text", "flockId"},
        {"gps_time", "text", ""},
        {"type", "text", "type"},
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
