#include "DataCommand.h"

#include "exchange/ArchiveConnection.h"
#include "exchange/ArchivePull.h"
#include "exchange/ArchivePush.h"
#include "exchange/DataCheck.h"
#include "exchange/DayReport.h"
#include "exchange/EsasCampaign.h"
#include "exchange/EsasExporter.h"
#include "exchange/EsasFileCheck.h"
#include "exchange/EsasLookups.h"
#include "exchange/GisExporter.h"
#include "exchange/ObservationExporter.h"
#include "exchange/ObservationImporter.h"
#include "map/GeoJsonParser.h"
#include "store/AppIdentity.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/LocalStorageLocation.h"
#include "store/ObservationDatabase.h"
#include "store/PlatformPaths.h"
#include "store/RecordCounter.h"

#include <memory>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

bool isProgramDatabase(const QString& database)
{
    const QString canonical = QFileInfo(database).canonicalFilePath();
    return !canonical.isEmpty() &&
           canonical == QFileInfo(DataCommand::programDatabase()).canonicalFilePath();
}

// The program's own settings when the database is the program's (the same file, by
// whatever path it is named); for another database, settings of the run's own over a
// throw-away file, whose export folder is the database's folder. A run on a copy of a
// cruise thus never reads nor changes the settings of the survey in progress.
std::unique_ptr<AppSettings> settingsFor(const QString& database, const QTemporaryDir& scratch)
{
    if (isProgramDatabase(database)) {
        return std::make_unique<AppSettings>();
    }
    auto settings = std::make_unique<AppSettings>(scratch.filePath(QStringLiteral("settings.ini")));
    settings->setExportDirName(QFileInfo(database).absolutePath());
    return settings;
}

// The core objects of one run over an existing database file.
struct Session
{
    explicit Session(const QString& database)
        : settings(settingsFor(database, scratch)),
          connection(DatabaseConnection::ofFile(database)), log(connection), store(connection, log),
          exporter(connection, log, *settings), importer(store, log, exporter)
    {
        // As in the program: once the observations are cleared the record numbers go on
        // after the highest stored (0 for the empty table).
        QObject::connect(&store, &ObservationDatabase::dataCleared, settings.get(),
                         [this] { handOffRecordNumbers(); });
    }

    // The counter continues after the highest number stored; a failed read is reported on
    // standard error and leaves it as it was.
    void handOffRecordNumbers()
    {
        const StoreResult read = RecordCounter(*settings, store).continueAfterStored();
        if (!read.ok()) {
            QTextStream(stderr) << "pelagrin-data: error reading the last record number: "
                                << read.error() << Qt::endl;
        }
    }

    QTemporaryDir scratch;
    std::unique_ptr<AppSettings> settings;
    DatabaseConnection connection;
    DiagnosticLog log;
    ObservationDatabase store;
    ObservationExporter exporter;
    ObservationImporter importer;
};

// The gap bound of the ESAS campaign, so that the effort is the one the ESAS file counts:
// of the campaign file given, else of the configuration's (60 s when it has none); none,
// with the reason, when the file cannot be read or is no campaign.
std::optional<qint64> gapBoundOf(const QString& campaignFile, QString* error)
{
    const QString campaignPath = campaignFile.isEmpty()
                                     ? QDir(PlatformPaths::defaultPath(QStringLiteral("config")))
                                           .filePath(QStringLiteral("esasCampaign.json"))
                                     : campaignFile;
    QFile campaignJson(campaignPath);
    if (!campaignJson.open(QIODevice::ReadOnly)) {
        if (!campaignFile.isEmpty()) {
            *error = QStringLiteral("cannot read the campaign file %1: %2")
                         .arg(campaignFile, campaignJson.errorString());
            return std::nullopt;
        }
        return EsasCampaign().maxLegSeconds;
    }
    const std::optional<EsasCampaign> campaign =
        EsasCampaign::fromJson(campaignJson.readAll(), error);
    if (!campaign) {
        *error = campaignPath + QStringLiteral(": ") + *error;
        return std::nullopt;
    }
    return campaign->maxLegSeconds;
}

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
    // Also after a failed import: a failure while storing leaves the records before it.
    session.handOffRecordNumbers();
    const QStringList backup = session.importer.backupPaths();
    const QString backupNote =
        backup.isEmpty()
            ? QStringLiteral("nothing was changed, no backup was written")
            : QStringLiteral("backup written to ") + QFileInfo(backup.value(1)).absolutePath();
    if (!stored.ok()) {
        return fail(QStringLiteral("import of ") + file + QStringLiteral(" failed: ") +
                    stored.error() + QStringLiteral("; ") + backupNote);
    }
    QTextStream out(stdout);
    out << "stored " << stored.value() << " records from " << file << Qt::endl;
    out << backupNote << Qt::endl;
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
    if (!lookups.overlayFolder(PlatformPaths::defaultPath(QStringLiteral("config")), &error)) {
        return fail(error);
    }
    Session session(database);
    if (!session.store.dbInit().ok()) {
        return fail(QStringLiteral("cannot open the database ") + database);
    }
    EsasExporter::Summary summary;
    const StoreResult written =
        EsasExporter(*campaign, lookups).write(session.connection.filePath(), outFile, &summary);
    if (!written.ok()) {
        return fail(written.error());
    }
    QTextStream out(stdout);
    if (!summary.problems.isEmpty()) {
        for (const EsasFileCheck::Problem& problem : summary.problems) {
            out << problem.text << Qt::endl;
        }
        return fail(QStringLiteral("the ESAS file does not pass its check (%1 problem(s)); "
                                   "nothing written")
                        .arg(summary.problems.size()));
    }
    out << EsasExporter::describe(summary, outFile);
    return 0;
}

int DataCommand::exportGis(const QString& database, const QString& outFile,
                           const QString& formatName, const QString& date,
                           const QString& campaignFile)
{
    const std::optional<GisFormat> format =
        GisFormat::named(formatName.isEmpty() ? QStringLiteral("GPKG") : formatName);
    if (!format) {
        return fail(QStringLiteral("unknown format \"%1\"; one of %2")
                        .arg(formatName, GisFormat::names().join(QStringLiteral(", "))));
    }
    if (!date.isEmpty() && !QDate::fromString(date, Qt::ISODate).isValid()) {
        return fail(QStringLiteral("--date needs a date as YYYY-MM-DD, not \"%1\"").arg(date));
    }
    if (!QFileInfo(database).isFile()) {
        return fail(QStringLiteral("there is no database file ") + database);
    }
    GisExporter::Options options;
    options.format = *format;
    options.date = date;
    QString error;
    const std::optional<qint64> gapBound = gapBoundOf(campaignFile, &error);
    if (!gapBound) {
        return fail(error);
    }
    options.maxLegSeconds = *gapBound;
    Session session(database);
    if (!session.store.dbInit().ok()) {
        return fail(QStringLiteral("cannot open the database ") + database);
    }
    GisExporter::Summary summary;
    const StoreResult written =
        GisExporter(options).write(session.connection.filePath(), outFile, &summary);
    if (!written.ok()) {
        return fail(written.error());
    }
    QTextStream(stdout) << GisExporter::describe(summary) << Qt::endl;
    return 0;
}

namespace {

// The items of the survey-area GeoJSON file; none when there is no such file.
QVariantList surveyAreasOf(const QString& path, DiagnosticLog& log)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return GeoJsonParser(log).parseGeoJson(QString::fromUtf8(file.readAll()));
}

bool isDateOrEmpty(const QString& date)
{
    return date.isEmpty() || QDate::fromString(date, Qt::ISODate).isValid();
}

} // namespace

int DataCommand::check(const QString& database, const QString& from, const QString& to)
{
    if (!isDateOrEmpty(from) || !isDateOrEmpty(to)) {
        return fail(QStringLiteral("dates are written YYYY-MM-DD"));
    }
    if (!QFileInfo(database).isFile()) {
        return fail(QStringLiteral("there is no database file ") + database);
    }
    QString error;
    const std::optional<DataCheckBounds> bounds = DataCheckBounds::fromFile(
        PlatformPaths::defaultPath(QStringLiteral("config/dataChecks.json")), &error);
    if (!bounds) {
        return fail(error);
    }
    Session session(database);
    if (!session.store.dbInit().ok()) {
        return fail(QStringLiteral("cannot open the database ") + database);
    }
    const QSet<QString> species =
        DataCheck::speciesCodesOf(session.settings->speciesValidationListFilename());
    const StoreValue<QList<DataCheck::Finding>> findings =
        DataCheck(*bounds, species).run(session.connection.filePath(), from, to);
    if (!findings.ok()) {
        return fail(findings.error());
    }
    QTextStream out(stdout);
    for (const DataCheck::Finding& finding : findings.value()) {
        out << finding.line() << Qt::endl;
    }
    const int errors = DataCheck::errorCount(findings.value());
    out << QStringLiteral("%1 finding(s), %2 error(s)%3")
               .arg(findings.value().size())
               .arg(errors)
               .arg(species.isEmpty() ? QStringLiteral("; no species validation list, species "
                                                       "not checked")
                                      : QString())
        << Qt::endl;
    return errors > 0 ? 1 : 0;
}

int DataCommand::push(const QString& database, const QString& conninfo, const QString& since,
                      const QString& station)
{
    if (!isDateOrEmpty(since)) {
        return fail(QStringLiteral("--since needs a date as YYYY-MM-DD, not \"%1\"").arg(since));
    }
    const QString refused = ArchiveConnection::refusal(conninfo);
    if (!refused.isEmpty()) {
        return fail(refused);
    }
    if (!QFileInfo(database).isFile()) {
        return fail(QStringLiteral("there is no database file ") + database);
    }
    // The station id belongs to the installation that logged the rows: another database
    // (a copy from another laptop) names its station.
    QString pushedAs = station;
    if (pushedAs.isEmpty()) {
        if (!isProgramDatabase(database)) {
            return fail(QStringLiteral("push of a database other than Pelagrin's own needs "
                                       "--station ID"));
        }
        pushedAs = AppSettings().stationId();
    }
    ArchiveConnection archive;
    const StoreResult opened = archive.open(conninfo);
    if (!opened.ok()) {
        return fail(opened.error());
    }
    QTextStream out(stdout);
    ArchivePush pusher(pushedAs, since, AppIdentity::version());
    pusher.setProgress([&out](qint64 copied, qint64 total) {
        out << "copied " << copied << " of " << total << " rows" << Qt::endl;
    });
    const StoreValue<ArchivePush::Summary> pushed = pusher.run(database, archive);
    if (!pushed.ok()) {
        return fail(QStringLiteral("push failed: ") + pushed.error());
    }
    out << "pushed as station " << pushedAs << ": " << ArchivePush::describe(pushed.value())
        << Qt::endl;
    return 0;
}

int DataCommand::pull(const QString& conninfo, const QString& cruise, const QString& outFile)
{
    const QString refused = ArchiveConnection::refusal(conninfo);
    if (!refused.isEmpty()) {
        return fail(refused);
    }
    ArchiveConnection archive;
    const StoreResult opened = archive.open(conninfo);
    if (!opened.ok()) {
        return fail(opened.error());
    }
    const StoreValue<qint64> pulled = ArchivePull::run(archive, cruise, outFile);
    if (!pulled.ok()) {
        return fail(QStringLiteral("pull failed: ") + pulled.error());
    }
    QTextStream(stdout) << "wrote " << pulled.value() << " rows of cruise " << cruise << " to "
                        << outFile << Qt::endl;
    return 0;
}

int DataCommand::report(const QString& database, const QString& date, const QString& outFile)
{
    if (!QDate::fromString(date, Qt::ISODate).isValid()) {
        return fail(QStringLiteral("--date needs a date as YYYY-MM-DD, not \"%1\"").arg(date));
    }
    if (!QFileInfo(database).isFile()) {
        return fail(QStringLiteral("there is no database file ") + database);
    }
    QString error;
    const std::optional<qint64> gapBound = gapBoundOf(QString(), &error);
    const QString configuration = PlatformPaths::defaultPath(QStringLiteral("config"));
    const std::optional<DataCheckBounds> bounds = DataCheckBounds::fromFile(
        QDir(configuration).filePath(QStringLiteral("dataChecks.json")), &error);
    if (!gapBound || !bounds) {
        return fail(error);
    }
    Session session(database);
    if (!session.store.dbInit().ok()) {
        return fail(QStringLiteral("cannot open the database ") + database);
    }
    DayReport::Options options;
    options.date = date;
    options.gapSeconds = *gapBound;
    options.basemap = DayReport::basemapOf(DayReport::BasemapChoice::of(*session.settings));
    options.areas =
        DayReportMap::areasOf(surveyAreasOf(session.settings->geoJSONFilename(), session.log));
    options.names = SpeciesNames::ofFolder(configuration);
    options.validSpecies =
        DataCheck::speciesCodesOf(session.settings->speciesValidationListFilename());
    options.checkBounds = *bounds;
    options.version = AppIdentity::version();
    const StoreResult written = DayReport(options).write(session.connection.filePath(), outFile);
    if (!written.ok()) {
        return fail(written.error());
    }
    QTextStream(stdout) << "written: " << QFileInfo(outFile).absoluteFilePath() << Qt::endl;
    return 0;
}
