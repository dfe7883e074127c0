#include "DataCommand.h"

#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/EsasCampaign.h"
#include "store/EsasExporter.h"
#include "store/EsasFileCheck.h"
#include "store/EsasLookups.h"
#include "store/LocalStorageLocation.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationExporter.h"
#include "store/ObservationImporter.h"
#include "store/PlatformPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

namespace {

// The core objects of one run over an existing database file.
struct Session
{
    explicit Session(const QString& database)
        : connection(DatabaseConnection::ofFile(database)), log(connection), store(connection, log),
          exporter(connection, log, settings), importer(store, log, exporter)
    {
        // As in the program: clearing the observations starts the record numbers again.
        QObject::connect(&store, &ObservationDatabase::dataCleared, &settings,
                         [this] { settings.setRecord(0); });
    }

    AppSettings settings;
    DatabaseConnection connection;
    DiagnosticLog log;
    ObservationDatabase store;
    ObservationExporter exporter;
    ObservationImporter importer;
};

} // namespace

QString DataCommand::programDatabase()
{
    return DatabaseConnection(LocalStorageLocation::defaultOfflineStoragePath()).filePath();
}

int DataCommand::fail(const QString& message)
{
    QTextStream(stderr) << "pelagrin-data: " << message << Qt::endl;
    return 1;
}

int DataCommand::exportAll(const QString& database, const QString& folder)
{
    if (!QFileInfo(database).isFile()) {
        return fail(QStringLiteral("there is no database file ") + database);
    }
    Session session(database);
    if (!session.store.dbInit().ok()) {
        return fail(QStringLiteral("cannot open the database ") + database);
    }
    const StoreValue<QStringList> paths = session.exporter.exportCSV(folder);
    if (!paths.ok()) {
        return fail(QStringLiteral("export failed: ") + paths.error());
    }
    QTextStream out(stdout);
    for (const QString& path : paths.value()) {
        out << path << Qt::endl;
    }
    return 0;
}

int DataCommand::importFile(const QString& database, const QString& file,
                            const QString& backupFolder)
{
    if (!QFileInfo(database).isFile()) {
        return fail(QStringLiteral("there is no database file ") + database);
    }
    Session session(database);
    if (!session.store.dbInit().ok()) {
        return fail(QStringLiteral("cannot open the database ") + database);
    }
    const StoreValue<int> stored = session.importer.importCSV(file, backupFolder);
    if (!stored.ok()) {
        return fail(QStringLiteral("import of ") + file + QStringLiteral(" failed: ") +
                    stored.error());
    }
    QTextStream(stdout) << "stored " << stored.value() << " records from " << file << Qt::endl;
    return 0;
}

int DataCommand::checkEsas(const QString& file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("cannot read %1: %2").arg(file, input.errorString()));
    }
    const QList<EsasFileCheck::Problem> problems = EsasFileCheck().check(input.readAll());
    QTextStream out(stdout);
    for (const EsasFileCheck::Problem& problem : problems) {
        out << file << ":" << problem.line << ": " << problem.text << Qt::endl;
    }
    if (!problems.isEmpty()) {
        return fail(QStringLiteral("%1 problem(s) in %2").arg(problems.size()).arg(file));
    }
    out << file << ": no problems" << Qt::endl;
    return 0;
}

namespace {

// The columns the ESAS export reads, in one pass over the table.
const char* const esasColumns =
    "SELECT type, date, time, gps_time, on_off_transect, transect, tx_width, port_observer, "
    "starboard_observer, port_condition, starboard_condition, beaufort, latitude_wgs84, "
    "longitude_wgs84, species, count, bin, behavior, behavior_secondary, age, sex, plumage, "
    "flock_id, comments FROM observations ORDER BY date, time, type";

void writeTallies(QTextStream& out, const QString& title,
                  const QMap<QString, EsasExporter::Tally>& tallies)
{
    out << title << ":";
    for (auto it = tallies.begin(); it != tallies.end(); ++it) {
        out << " " << (it.key().isEmpty() ? QStringLiteral("(none)") : it.key()) << " "
            << it.value().birds << " (" << it.value().records << ")";
    }
    out << Qt::endl;
}

} // namespace

int DataCommand::exportEsas(const QString& database, const QString& campaignFile,
                            const QString& outFile)
{
    if (!QFileInfo(database).isFile()) {
        return fail(QStringLiteral("there is no database file ") + database);
    }
    QFile campaignJson(campaignFile);
    if (!campaignJson.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("cannot read the campaign file %1: %2")
                        .arg(campaignFile, campaignJson.errorString()));
    }
    QString error;
    const std::optional<EsasCampaign> campaign =
        EsasCampaign::fromJson(campaignJson.readAll(), &error);
    if (!campaign) {
        return fail(campaignFile + QStringLiteral(": ") + error);
    }
    EsasLookups lookups;
    QFile ownLookups(PlatformPaths::defaultPath(QStringLiteral("config/esasLookups.json")));
    if (ownLookups.open(QIODevice::ReadOnly) && !lookups.overlay(ownLookups.readAll(), &error)) {
        return fail(ownLookups.fileName() + QStringLiteral(": ") + error);
    }
    Session session(database);
    if (!session.store.dbInit().ok()) {
        return fail(QStringLiteral("cannot open the database ") + database);
    }
    QList<QVariantMap> rows;
    {
        QSqlQuery query(session.connection.open().value());
        if (!query.exec(QLatin1String(esasColumns))) {
            return fail(QStringLiteral("cannot read the observations: ") +
                        query.lastError().text());
        }
        const QSqlRecord record = query.record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i) {
            names << record.fieldName(i);
        }
        while (query.next()) {
            QVariantMap row;
            // Empty values are left out: a row reads them as empty all the same.
            for (int i = 0; i < names.size(); ++i) {
                const QVariant value = query.value(i);
                if (!value.isNull() &&
                    !(value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
                    row.insert(names.at(i), value);
                }
            }
            rows << row;
        }
    }
    EsasExporter::Summary summary;
    const QByteArray file = EsasExporter(*campaign, lookups).write(rows, &summary);
    QTextStream out(stdout);
    if (!summary.problems.isEmpty()) {
        for (const EsasFileCheck::Problem& problem : summary.problems) {
            out << outFile << ":" << problem.line << ": " << problem.text << Qt::endl;
        }
        return fail(QStringLiteral("the ESAS file does not pass its check (%1 problem(s)); "
                                   "nothing written")
                        .arg(summary.problems.size()));
    }
    QSaveFile save(outFile);
    if (!save.open(QIODevice::WriteOnly) || save.write(file) != file.size() || !save.commit()) {
        return fail(QStringLiteral("cannot write %1: %2").arg(outFile, save.errorString()));
    }
    out << "samples " << summary.samples << ", positions " << summary.positions << ", observations "
        << summary.observations << " -> " << outFile << Qt::endl;
    writeTallies(out, QStringLiteral("birds (records) by species"), summary.bySpecies);
    writeTallies(out, QStringLiteral("left out, no ESAS code"), summary.unmapped);
    out << "left out: " << summary.offTransect << " observations off transect, "
        << summary.withoutZone << " rows without a zone offset in gps_time" << Qt::endl;
    return 0;
}
