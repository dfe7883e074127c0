/*
 * Runs the dwca command, which writes a Darwin Core Archive zip of the database. It checks the
 * output name and the date range, and refuses a file that is not a Pelagrin database. It then
 * gathers a data set description (from --eml or the kept publication settings), the campaign's
 * effort settings, the configuration's lookups and the station into DwcaExporter options. The
 * exporter either writes the archive or refuses when some species code has no scientific name and
 * --skip-unknown is not given. On success, a summary with the archive's absolute path is printed.
 */
#include "DwcaCommand.h"

#include "DataCommand.h"
#include "exchange/dwca/DwcaExporter.h"
#include "store/AppSettings.h"
#include "store/PlatformPaths.h"
#include "store/PublicationSettings.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The description of --eml FILE.json, else the one the settings keep.
std::optional<DwcaDescription> descriptionOf(const QString& emlFile, QString* error)
{
    // A file given with --eml replaces the kept settings. Its parsed result is returned as it is:
    // problem() and licenseOf apply only to the kept description.
    if (!emlFile.isEmpty()) {
        QFile file(emlFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the description file %1: %2")
                         .arg(emlFile, file.errorString());
            return std::nullopt;
        }
        const std::optional<DwcaDescription> description =
            DwcaDescription::fromJson(file.readAll(), error);
        if (!description) {
            *error = emlFile + QStringLiteral(": ") + *error;
        }
        return description;
    }
    const PublicationSettings kept;
    // Brace initialisation fills title, abstract, contact name, contact email, licence and
    // citation by position, so it depends on DwcaDescription's member order.
    DwcaDescription description{kept.title(),        kept.abstract(), kept.contactName(),
                                kept.contactEmail(), kept.license(),  kept.citation()};
    // A non-empty problem names what is missing, and the message points to --eml or the Data menu.
    const QString problem = description.problem();
    if (!problem.isEmpty()) {
        *error = QStringLiteral("no complete data set description (%1): give --eml FILE.json or "
                                "fill it in the Data menu's \"Export Darwin Core Archive...\"")
                     .arg(problem);
        return std::nullopt;
    }
    // The kept licence text is passed through licenseOf before it is used.
    description.license = DwcaDescription::licenseOf(description.license);
    return description;
}

// The bins and gap bound of the campaign file given, else of the configuration's.
bool effortOf(const QString& campaignFile, DwcaExporter::Options* options, QString* error)
{
    // The campaign path is chosen as in DataCommand::gapBoundOf, but the file fills the exporter
    // options through effortOfCampaign.
    const QString path = campaignFile.isEmpty()
                             ? QDir(PlatformPaths::defaultPath(QStringLiteral("config")))
                                   .filePath(QStringLiteral("esasCampaign.json"))
                             : campaignFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Without a configuration campaign file, the options keep their defaults and the run goes
        // on.
        if (campaignFile.isEmpty()) {
            return true; // the defaults serve
        }
        *error = QStringLiteral("cannot read the campaign file %1: %2")
                     .arg(campaignFile, file.errorString());
        return false;
    }
    // The path is put before the reason, so the message names the file.
    if (!DwcaExporter::effortOfCampaign(file.readAll(), options, error)) {
        *error = path + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

} // namespace

int DwcaCommand::run(const QCommandLineParser& parser, const QStringList&, const QString& database)
{
    const QString outFile = parser.value(QStringLiteral("out"));
    if (outFile.isEmpty()) {
        return DataCommand::fail(QStringLiteral("dwca needs --out FILE.zip"));
    }
    DwcaExporter::Options options;
    options.dates = {parser.value(QStringLiteral("from")), parser.value(QStringLiteral("to"))};
    if (!DataCommand::isDateOrEmpty(options.dates.from) ||
        !DataCommand::isDateOrEmpty(options.dates.to)) {
        return DataCommand::fail(QStringLiteral("--from and --to need dates as YYYY-MM-DD"));
    }
    // Comparing as text works because both dates were just checked as YYYY-MM-DD, where text order
    // is date order. The test applies only when both ends are given.
    if (!options.dates.from.isEmpty() && !options.dates.to.isEmpty() &&
        options.dates.from > options.dates.to) {
        return DataCommand::fail(QStringLiteral("--from %1 comes after --to %2")
                                     .arg(options.dates.from, options.dates.to));
    }
    if (const int refused = DataCommand::refusedDatabase(database)) {
        return refused;
    }
    QString error;
    const std::optional<DwcaDescription> description =
        descriptionOf(parser.value(QStringLiteral("eml")), &error);
    // effortOf runs only when the description succeeded, so error holds a single reason.
    if (!description || !effortOf(parser.value(QStringLiteral("campaign")), &options, &error)) {
        return DataCommand::fail(error);
    }
    DwcaLookups lookups;
    if (!lookups.overlayFolder(PlatformPaths::defaultPath(QStringLiteral("config")), &error)) {
        return DataCommand::fail(error);
    }
    options.description = *description;
    options.skipUnknown = parser.isSet(QStringLiteral("skip-unknown"));
    // The publication date is today's date in UTC.
    options.published = QDateTime::currentDateTimeUtc().date();
    // --station, even given as empty, wins over the station id of the default-constructed
    // settings, which are the program's own even when another database is named.
    options.station = parser.isSet(QStringLiteral("station"))
                          ? parser.value(QStringLiteral("station"))
                          : AppSettings().stationId();
    DwcaExporter::Summary summary;
    const StoreResult written = DwcaExporter(lookups, options).write(database, outFile, &summary);
    if (!written.ok()) {
        return DataCommand::fail(written.error());
    }
    // The write itself succeeded but nothing was written. The run exits with 1, giving the number
    // of codes and a description of them.
    if (summary.refused) {
        return DataCommand::fail(
            QStringLiteral("%1 species code(s) have no scientific name: %2; nothing written "
                           "(--skip-unknown leaves their sightings out)")
                .arg(summary.unknown.size())
                .arg(DwcaPlan::describe(summary.unknown)));
    }
    // The summary names the archive by its absolute path.
    QTextStream(stdout) << DwcaExporter::describe(summary, QFileInfo(outFile).absoluteFilePath());
    return 0;
}
