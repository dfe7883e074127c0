#include "ArchiveSchema.h"

#include "ArchiveConnection.h"
#include "store/ObservationBounds.h"

#include <limits>

namespace {

using ValueType = ObservationSchema::ValueType;

// The column definitions of a table of rows as the first version of the archive made them:
// the station, the logger's columns (whole numbers as integer), and the cruise and the point,
// which follow the trip id and the position by themselves; the key then held the record
// number. The second migration brings them to the current layout.
QString firstRowTableDefinition(const ArchiveConnection& archive, const QString& table)
{
    QStringList definitions{QStringLiteral("station text NOT NULL")};
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        const bool whole = ObservationSchema::valueType(column) == ValueType::Integer;
        definitions << archive.identifier(QString::fromLatin1(column.name)) + QLatin1Char(' ') +
                           (whole ? QStringLiteral("integer") : ArchiveSchema::typeOf(column));
    }
    const QString latitude = archive.identifier(QStringLiteral("latitude_wgs84"));
    const QString longitude = archive.identifier(QStringLiteral("longitude_wgs84"));
    definitions << QStringLiteral("cruise text GENERATED ALWAYS AS (%1) STORED")
                       .arg(archive.identifier(QStringLiteral("trip_id")));
    definitions << QStringLiteral("geom geometry(Point, 4326) GENERATED ALWAYS AS (CASE WHEN %1 "
                                  "IS NOT NULL AND %2 IS NOT NULL THEN "
                                  "ST_SetSRID(ST_MakePoint(%2, %1), 4326) END) STORED")
                       .arg(latitude, longitude);
    definitions << QStringLiteral("CONSTRAINT %1 UNIQUE NULLS NOT DISTINCT (station, date, time, "
                                  "record, type)")
                       .arg(archive.identifier(ArchiveSchema::keyName(table)));
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(archive.identifier(table), definitions.join(QStringLiteral(", ")));
}

QStringList rowTableIndexes(const ArchiveConnection& archive, const QString& table)
{
    const QString name = archive.identifier(table);
    return {QStringLiteral("CREATE INDEX ON %1 USING GIST (geom)").arg(name),
            QStringLiteral("CREATE INDEX ON %1 (cruise)").arg(name)};
}

QStringList firstVersion(const ArchiveConnection& archive)
{
    QStringList statements{QStringLiteral("CREATE EXTENSION IF NOT EXISTS postgis")};
    for (const QString& table : {ArchiveSchema::observationsTable(), ArchiveSchema::trackTable()}) {
        statements << firstRowTableDefinition(archive, table) << rowTableIndexes(archive, table);
    }
    statements << QStringLiteral(
        "CREATE TABLE pushes (station text NOT NULL, pushed_at timestamptz NOT NULL DEFAULT now(), "
        "rows_sent bigint NOT NULL, rows_new bigint NOT NULL, rows_changed bigint NOT NULL, "
        "program_version text NOT NULL)");
    return statements;
}

// The second version, in place: whole numbers as bigint (every one the store keeps fits),
// gps_time as the station wrote it beside the moment, and the key without the record number
// (a row renumbered at the station is the row it was). Rows that the new key makes one (a
// renumbered row pushed again as a new one) leave the table for <table>_set_aside, all but
// the last written of each: nothing is lost, and the station's next push brings its values.
QStringList secondVersion(const ArchiveConnection& archive)
{
    QStringList statements;
    for (const QString& table : {ArchiveSchema::observationsTable(), ArchiveSchema::trackTable()}) {
        const QString name = archive.identifier(table);
        QStringList wider;
        for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
            if (ObservationSchema::valueType(column) == ValueType::Integer) {
                wider << QStringLiteral("ALTER COLUMN %1 TYPE %2")
                             .arg(archive.identifier(QString::fromLatin1(column.name)),
                                  ArchiveSchema::typeOf(column));
            }
        }
        wider << QStringLiteral("ADD COLUMN %1 text")
                     .arg(archive.identifier(ArchiveSchema::loggedGpsTimeColumn()));
        const QString setAside = archive.identifier(ArchiveSchema::setAsideTable(table));
        const QString key = archive.identifier(ArchiveSchema::keyName(table));
        statements
            << QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(name, key)
            << QStringLiteral("ALTER TABLE %1 %2").arg(name, wider.join(QStringLiteral(", ")))
            << QStringLiteral("CREATE TABLE %1 (LIKE %2)").arg(setAside, name)
            << QStringLiteral(
                   "WITH moved AS (DELETE FROM %1 WHERE ctid IN (SELECT ctid FROM (SELECT "
                   "ctid, row_number() OVER (PARTITION BY %3 ORDER BY ctid DESC) AS n "
                   "FROM %1) AS later WHERE n > 1) RETURNING *) INSERT INTO %2 SELECT * "
                   "FROM moved")
                   .arg(name, setAside,
                        ArchiveSchema::quotedList(archive, ArchiveSchema::keyColumns()))
            << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 UNIQUE NULLS NOT DISTINCT "
                              "(%3)")
                   .arg(name, key, ArchiveSchema::quotedList(archive, ArchiveSchema::keyColumns()));
    }
    return statements;
}

// The third version, in place: the fix's quality at each row's stamp (satellites, HDOP,
// quality indicator, age in seconds), empty on the rows the archive holds already.
QStringList thirdVersion(const ArchiveConnection& archive)
{
    QStringList statements;
    for (const QString& table : {ArchiveSchema::observationsTable(), ArchiveSchema::trackTable()}) {
        QStringList added;
        for (const ObservationSchema::FixColumn& column : ObservationSchema::fixColumns()) {
            added << QStringLiteral("ADD COLUMN %1 %2")
                         .arg(archive.identifier(QString::fromLatin1(column.name)),
                              ArchiveSchema::typeOf(column));
        }
        statements << QStringLiteral("ALTER TABLE %1 %2")
                          .arg(archive.identifier(table), added.join(QStringLiteral(", ")));
    }
    return statements;
}

// The statements of each migration, by the version it brings the tables to.
QList<QStringList> migrations(const ArchiveConnection& archive)
{
    return {firstVersion(archive), secondVersion(archive), thirdVersion(archive)};
}

StoreResult migrateInTransaction(ArchiveConnection& archive)
{
    // Two stations pushing for the first time at once migrate one after the other: the
    // lock is taken before anything is made (two CREATE TABLE IF NOT EXISTS at once would
    // collide on the table's name), and held to the end of the transaction.
    const StoreResult prepared = archive.execAll(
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
        const StoreResult ran = archive.execAll(steps.at(next - 1));
        if (!ran.ok()) {
            return ran;
        }
    }
    if (version >= steps.size()) {
        return {};
    }
    return archive.execAll(
        {QStringLiteral("DELETE FROM schema_version"),
         QStringLiteral("INSERT INTO schema_version VALUES (%1)").arg(steps.size())});
}

} // namespace

int ArchiveSchema::currentVersion()
{
    return 3;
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
            QStringLiteral("type")};
}

QStringList ArchiveSchema::valueColumns()
{
    return (ObservationSchema::columnNames() << loggedGpsTimeColumn()) +
           ObservationSchema::fixColumnNames();
}

QString ArchiveSchema::typeOf(const ObservationSchema::FixColumn& column)
{
    return QByteArray(column.declaredType) == "real" ? QStringLiteral("double precision")
                                                     : QStringLiteral("bigint");
}

QString ArchiveSchema::typeOf(const ObservationSchema::Column& column)
{
    switch (ObservationSchema::valueType(column)) {
    case ValueType::Integer:
        // A column takes every whole number the store keeps, also those kept before the
        // import and the form bounded them more narrowly.
        return ObservationBounds::largestWholeNumber > std::numeric_limits<qint32>::max()
                   ? QStringLiteral("bigint")
                   : QStringLiteral("integer");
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
