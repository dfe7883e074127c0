#include "ArchiveSchema.h"

#include "ArchiveConnection.h"

namespace {

using ValueType = ObservationSchema::ValueType;

// The column definitions of a table of rows: the station, the logger's columns, and the
// cruise and the point, which follow the trip id and the position by themselves.
QString rowTableDefinition(const ArchiveConnection& archive, const QString& table)
{
    QStringList definitions{QStringLiteral("station text NOT NULL")};
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        definitions << archive.identifier(QString::fromLatin1(column.name)) + QLatin1Char(' ') +
                           ArchiveSchema::typeOf(column);
    }
    const QString latitude = archive.identifier(QStringLiteral("latitude_wgs84"));
    const QString longitude = archive.identifier(QStringLiteral("longitude_wgs84"));
    definitions << QStringLiteral("cruise text GENERATED ALWAYS AS (%1) STORED")
                       .arg(archive.identifier(QStringLiteral("trip_id")));
    definitions << QStringLiteral("geom geometry(Point, 4326) GENERATED ALWAYS AS (CASE WHEN %1 "
                                  "IS NOT NULL AND %2 IS NOT NULL THEN "
                                  "ST_SetSRID(ST_MakePoint(%2, %1), 4326) END) STORED")
                       .arg(latitude, longitude);
    definitions << QStringLiteral("CONSTRAINT %1 UNIQUE NULLS NOT DISTINCT (%2)")
                       .arg(archive.identifier(ArchiveSchema::keyName(table)),
                            ArchiveSchema::quotedList(archive, ArchiveSchema::keyColumns()));
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(archive.identifier(table), definitions.join(QStringLiteral(", ")));
}

QStringList rowTableIndexes(const ArchiveConnection& archive, const QString& table)
{
    const QString name = archive.identifier(table);
    return {QStringLiteral("CREATE INDEX ON %1 USING GIST (geom)").arg(name),
            QStringLiteral("CREATE INDEX ON %1 (cruise)").arg(name)};
}

// The statements of each migration, by the version it brings the tables to.
QList<QStringList> migrations(const ArchiveConnection& archive)
{
    QStringList first{QStringLiteral("CREATE EXTENSION IF NOT EXISTS postgis")};
    for (const QString& table : {ArchiveSchema::observationsTable(), ArchiveSchema::trackTable()}) {
        first << rowTableDefinition(archive, table) << rowTableIndexes(archive, table);
    }
    first << QStringLiteral(
        "CREATE TABLE pushes (station text NOT NULL, pushed_at timestamptz NOT NULL DEFAULT now(), "
        "rows_sent bigint NOT NULL, rows_new bigint NOT NULL, rows_changed bigint NOT NULL, "
        "program_version text NOT NULL)");
    return {first};
}

StoreResult runAll(ArchiveConnection& archive, const QStringList& statements)
{
    for (const QString& statement : statements) {
        const StoreResult ran = archive.exec(statement);
        if (!ran.ok()) {
            return ran;
        }
    }
    return {};
}

StoreResult migrateInTransaction(ArchiveConnection& archive)
{
    // Two stations pushing for the first time at once migrate one after the other: the
    // lock is taken before anything is made (two CREATE TABLE IF NOT EXISTS at once would
    // collide on the table's name), and held to the end of the transaction.
    const StoreResult prepared = runAll(
        archive,
        {QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('pelagrin archive schema'))"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)")});
    if (!prepared.ok()) {
        return prepared;
    }
    const StoreValue<QList<QStringList>> stored =
        archive.query(QStringLiteral("SELECT coalesce(max(version), 0) FROM schema_version"));
    if (!stored.ok()) {
        return stored.result();
    }
    const int version = stored.value().value(0).value(0).toInt();
    const QList<QStringList> steps = migrations(archive);
    for (int next = version + 1; next <= steps.size(); ++next) {
        const StoreResult ran = runAll(archive, steps.at(next - 1));
        if (!ran.ok()) {
            return ran;
        }
    }
    if (version >= steps.size()) {
        return {};
    }
    return runAll(archive,
                  {QStringLiteral("DELETE FROM schema_version"),
                   QStringLiteral("INSERT INTO schema_version VALUES (%1)").arg(steps.size())});
}

} // namespace

int ArchiveSchema::currentVersion()
{
    return 1;
}

StoreResult ArchiveSchema::migrate(ArchiveConnection& archive)
{
    const StoreResult begun = archive.exec(QStringLiteral("BEGIN"));
    if (!begun.ok()) {
        return begun;
    }
    const StoreResult migrated = migrateInTransaction(archive);
    const StoreResult ended =
        archive.exec(migrated.ok() ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    return migrated.ok() ? ended : migrated;
}

QStringList ArchiveSchema::keyColumns()
{
    return {QStringLiteral("station"), QStringLiteral("date"), QStringLiteral("time"),
            QStringLiteral("record"), QStringLiteral("type")};
}

QStringList ArchiveSchema::valueColumns()
{
    return ObservationSchema::columnNames();
}

QString ArchiveSchema::typeOf(const ObservationSchema::Column& column)
{
    switch (ObservationSchema::valueType(column)) {
    case ValueType::Integer:
        return QStringLiteral("integer");
    case ValueType::Latitude:
    case ValueType::Longitude:
        return QStringLiteral("double precision");
    case ValueType::Date:
        return QStringLiteral("date");
    case ValueType::Time:
        return QStringLiteral("time");
    case ValueType::Timestamp:
        return QStringLiteral("timestamptz");
    case ValueType::Text:
    case ValueType::RecordType:
        break;
    }
    return QStringLiteral("text");
}

QString ArchiveSchema::quotedList(const ArchiveConnection& archive, const QStringList& names,
                                  const QString& prefix)
{
    QStringList quoted;
    for (const QString& name : names) {
        quoted << prefix + archive.identifier(name);
    }
    return quoted.join(QStringLiteral(", "));
}
