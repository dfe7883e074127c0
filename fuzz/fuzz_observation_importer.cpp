// An observations CSV file imported into a real observation database in the scratch
// folder, backup export included, as the import dialog runs it. A successful import
// reports at least as many records as rows stand in the table afterwards (a record
// replaces one of the same date, time and type).
#include "exchange/csv/ObservationExporter.h"
#include "exchange/csv/ObservationImporter.h"
#include "FuzzEnvironment.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <QDir>
#include <QSqlQuery>

namespace {

// The database, its log and the exchange parts, made once per process.
struct Store
{
    Store()
    {
        database.dbInit();
        exporter.setClock([] { return QDateTime(QDate(2024, 5, 1), QTime(14, 15, 9)); });
    }

    qint64 count(const QString& sql)
    {
        QSqlQuery query(connection.open().value());
        return query.exec(sql) && query.next() ? query.value(0).toLongLong() : -1;
    }

    // The log and the backups of the last input go, so that runs stay alike.
    void reset()
    {
        QSqlQuery(connection.open().value()).exec(QStringLiteral("DELETE FROM log"));
        QDir(backupFolder).removeRecursively();
    }

    FuzzEnvironment& environment = FuzzEnvironment::instance();
    AppSettings settings{environment.path("settings.ini")};
    DatabaseConnection connection{environment.path("storage")};
    DiagnosticLog log{connection};
    ObservationDatabase database{connection, log};
    ObservationExporter exporter{connection, log, settings};
    ObservationImporter importer{database, log, exporter};
    QString backupFolder = environment.path("backup");
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Store store;
    const QString path =
        store.environment.writeFile("observations.csv", FuzzEnvironment::bytesOf(data, size));
    const StoreValue<int> imported = store.importer.importCSV(path, store.backupFolder);
    if (imported.ok()) {
        const qint64 rows = store.count(QStringLiteral("SELECT count(*) FROM observations"));
        FuzzEnvironment::require(rows >= 0 && rows <= imported.value(),
                                 "more rows stored than records imported");
    }
    store.reset();
    return 0;
}
