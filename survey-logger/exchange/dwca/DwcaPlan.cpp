/*
 * Checks a database before export and gathers what the export must know in advance. read opens the
 * file read-only and confirms the observations table has every required column. It then runs three
 * queries: unknown species among on-transect user sightings in the dates, the first and last dates
 * of GPS and user rows, and the trip of the earliest row on the first date. describe turns the
 * unknown list into one line for the user.
 */
#include "DwcaPlan.h"

#include "exchange/effort/ReadOnlyDatabase.h"
#include "store/SqliteStatement.h"

#include <QStringList>

namespace {

// The columns the export reads; a table without them is not Pelagrin's.
const QStringList requiredColumns{
    "type",   "date",     "time",           "gps_time",        "trip_id",
    "vessel", "transect", "tx_width",       "on_off_transect", "species",
    "count",  "record",   "latitude_wgs84", "longitude_wgs84"};

// A missing table yields no columns and so false with no error; only a statement failure fills
// error.
bool isPelagrinTable(sqlite3* handle, QString* error)
{
    SqliteStatement columns(handle, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    // SqliteStatement binds from 0 here, so index 0 fills ?1.
    columns.bindText(0, u"observations");
    QStringList found;
    while (columns.next()) {
        found << QString::fromUtf8(columns.utf8(0));
    }
    if (!columns.error().isEmpty()) {
        *error = columns.error();
        return false;
    }
    for (const QString& column : requiredColumns) {
        if (!found.contains(column)) {
            return false;
        }
    }
    return true;
}

} // namespace

StoreResult DwcaPlan::read(const QString& databaseFile, const Dates& dates,
                           const DwcaLookups& lookups, DwcaPlan* plan)
{
    *plan = DwcaPlan();
    // The plan was reset just above, so nothing from an earlier read survives. A failure partway
    // still leaves whatever was gathered until then.
    const ReadOnlyDatabase database(databaseFile);
    if (!database.ok()) {
        return StoreResult::failure(QStringLiteral("cannot open %1").arg(databaseFile));
    }
    QString error;
    // An empty error (columns missing) and SQLite's not-a-database message both read as not
    // Pelagrin's. Any other message is passed on.
    if (!isPelagrinTable(database.handle(), &error)) {
        return StoreResult::failure(
            error.isEmpty() || error.contains(QLatin1String("not a database"))
                ? QStringLiteral("%1 is not a Pelagrin database").arg(databaseFile)
                : QStringLiteral("cannot read %1: %2").arg(databaseFile, error));
    }
    // The sightings the export takes: on transect, in the dates.
    SqliteStatement species(
        database.handle(),
        QStringLiteral(
            "SELECT upper(trim(species)), COUNT(*), SUM(MAX(0, CAST(count AS INTEGER))) "
            "FROM observations WHERE type = 'USER' AND trim(on_off_transect) = 'ON' "
            "AND (ifnull(?1, '') = '' OR date >= ?1) AND (ifnull(?2, '') = '' OR date <= ?2) "
            "GROUP BY 1 ORDER BY 1"));
    // Both bounds are optional: a null or empty date drops its test, and dates compare as stored
    // text. Codes are trimmed, upper-cased and grouped, so each appears once, in sorted order. A
    // blank code comes out empty, and taxonOf never resolves that.
    species.bindText(0, dates.from);
    species.bindText(1, dates.to);
    while (species.next()) {
        const QString code = QString::fromUtf8(species.utf8(0));
        // Only codes without a taxon are kept. Negative counts were clamped to 0 in SQL, and the
        // sum is clamped once more here.
        if (!lookups.taxonOf(code)) {
            plan->unknown << Unknown{code, int(species.integer(1)),
                                     std::max<qint64>(0, species.integer(2))};
        }
    }
    // ok() is checked as well, so a statement that stopped without an error message still fails.
    if (!species.error().isEmpty() || !species.ok()) {
        return StoreResult::failure(
            QStringLiteral("cannot read %1: %2").arg(databaseFile, species.error()));
    }
    // Unlike the species query, this spans every GPS and user row in the dates, on or off
    // transect.
    SqliteStatement span(
        database.handle(),
        QStringLiteral(
            "SELECT MIN(date), MAX(date) FROM observations "
            "WHERE type IN ('GPS', 'USER') "
            "AND (ifnull(?1, '') = '' OR date >= ?1) AND (ifnull(?2, '') = '' OR date <= ?2)"));
    span.bindText(0, dates.from);
    span.bindText(1, dates.to);
    if (span.next()) {
        plan->firstDate = QString::fromUtf8(span.utf8(0));
        plan->lastDate = QString::fromUtf8(span.utf8(1));
    }
    SqliteStatement trip(database.handle(),
                         QStringLiteral("SELECT trip_id FROM observations "
                                        "WHERE type IN ('GPS', 'USER') AND date = ?1 "
                                        "ORDER BY time LIMIT 1"));
    // Takes the trip from the earliest row by time on the first date.
    trip.bindText(0, plan->firstDate);
    if (trip.next()) {
        plan->trip = QString::fromUtf8(trip.utf8(0)).trimmed();
    }
    // The messages of both statements are joined into one.
    if (!span.error().isEmpty() || !trip.error().isEmpty()) {
        return StoreResult::failure(
            QStringLiteral("cannot read %1: %2").arg(databaseFile, span.error() + trip.error()));
    }
    return {};
}

QString DwcaPlan::describe(const QList<Unknown>& unknown)
{
    QStringList parts;
    // Birds come before records, and an empty code shows as (none), e.g. (none) 4 (1).
    for (const Unknown& u : unknown) {
        parts << QStringLiteral("%1 %2 (%3)")
                     .arg(u.code.isEmpty() ? QStringLiteral("(none)") : u.code)
                     .arg(u.birds)
                     .arg(u.records);
    }
    return parts.join(QStringLiteral(", "));
}
