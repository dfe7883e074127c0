/*
 * Writes a Darwin Core Archive in a background run. exportArchive checks the dates and the
 * description the view sends, then keeps the description in the publication settings. It reads the
 * lookups and the campaign's effort settings, and starts the worker with copies of them. The
 * worker reads the plan of the dates, names the file from the trip and the dates found, and writes
 * the archive. finish reports one of three outcomes: an error, a refusal over species without
 * scientific names, or the summary.
 */
#include "DwcaExchange.h"

#include "exchange/dwca/DwcaExporter.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/PublicationSettings.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

// What the export thread hands back to the window's thread.
struct DwcaExchange::Outcome
{
    QString folder;
    QString trip; // the survey form's, where the rows name none
    QString path;
    QString error; // empty when the archive was written or refused
    DwcaExporter::Summary summary;
};

namespace {

QString isValidDate(const QString& date)
{
    // Returns an empty string for an empty or valid ISO date and the text itself otherwise, so two
    // results joined together are empty only when both dates pass.
    return date.isEmpty() || QDate::fromString(date, Qt::ISODate).isValid() ? QString() : date;
}

} // namespace

DwcaExchange::DwcaExchange(const Parts& parts, QObject* parent)
    : ExchangeRun(parts.log, QStringLiteral("exportDwca"), parent), m_parts(parts)
{
    connect(this, &ExchangeRun::runningChanged, this, &DwcaExchange::exportingChanged);
    // Any change to the kept publication settings refreshes both description properties.
    connect(&m_parts.publication, &PublicationSettings::changed, this,
            &DwcaExchange::descriptionChanged);
}

QVariantMap DwcaExchange::description() const
{
    const PublicationSettings& p = m_parts.publication;
    // The keys match those exportArchive reads from its map, so the view can send back exactly
    // what it shows.
    return {{"title", p.title()},
            {"abstract", p.abstract()},
            {"contactName", p.contactName()},
            {"contactEmail", p.contactEmail()},
            {"license", p.license()},
            {"citation", p.citation()}};
}

bool DwcaExchange::descriptionIncomplete() const
{
    const PublicationSettings& p = m_parts.publication;
    return !DwcaDescription{p.title(),        p.abstract(), p.contactName(),
                            p.contactEmail(), p.license(),  p.citation()}
                .problem()
                .isEmpty();
}

bool DwcaExchange::exportArchive(const QString& from, const QString& to, const QVariantMap& fields,
                                 bool skipUnknown)
{
    if (running()) {
        return fail(QStringLiteral("a Darwin Core Archive export is already running"),
                    QStringLiteral("WARNING"));
    }
    const QString badDate = isValidDate(from) + isValidDate(to);
    // Dates written as yyyy-MM-dd compare as strings in calendar order, so from > to catches a
    // reversed range; an empty end is open and skips the comparison.
    if (!badDate.isEmpty() || (!from.isEmpty() && !to.isEmpty() && from > to)) {
        return fail(QStringLiteral("the dates must be YYYY-MM-DD, the first not after the last"),
                    QStringLiteral("WARNING"));
    }
    DwcaDescription description{
        fields.value("title").toString(),       fields.value("abstract").toString(),
        fields.value("contactName").toString(), fields.value("contactEmail").toString(),
        fields.value("license").toString(),     fields.value("citation").toString()};
    const QString problem = description.problem();
    if (!problem.isEmpty()) {
        return fail(QStringLiteral("the data set description is incomplete: ") + problem,
                    QStringLiteral("WARNING"));
    }
    // The description is kept only after it has passed problem(), and its license is first put
    // through licenseOf.
    description.license = DwcaDescription::licenseOf(description.license);
    PublicationSettings& kept = m_parts.publication;
    kept.setTitle(description.title);
    kept.setAbstract(description.abstract);
    kept.setContactName(description.contactName);
    kept.setContactEmail(description.contactEmail);
    kept.setLicense(description.license);
    kept.setCitation(description.citation);

    QString error;
    DwcaLookups lookups;
    if (!lookups.overlayFolder(m_parts.configurationFolder, &error)) {
        return fail(error);
    }
    DwcaExporter::Options options;
    QFile campaign(QDir(m_parts.configurationFolder).filePath(QStringLiteral("esasCampaign.json")));
    // A missing or unreadable esasCampaign.json leaves the effort options at their defaults. Only
    // a file that opens but that effortOfCampaign rejects fails the export, with the file's name
    // prefixed to the error.
    if (campaign.open(QIODevice::ReadOnly) &&
        !DwcaExporter::effortOfCampaign(campaign.readAll(), &options, &error)) {
        return fail(campaign.fileName() + QStringLiteral(": ") + error);
    }
    options.station = m_parts.settings.stationId();
    options.dates = {from, to};
    options.skipUnknown = skipUnknown;
    options.description = description;
    options.published = QDateTime::currentDateTimeUtc().date();
    // The codes from an earlier refusal are dropped before a new run starts.
    m_unknownSpecies.clear();

    Outcome outcome;
    outcome.folder = m_parts.settings.exportDirName();
    outcome.trip = m_parts.settings.surveyTripId();
    const QString databaseFile = m_parts.database.connection().filePath();
    // The thread reads on connections of its own and touches nothing of this object.
    runBeside(
        QStringLiteral("exporting..."), outcome,
        [lookups, options, databaseFile](Outcome& outcome,
                                         const BackgroundTask::Progress& progress) {
            // The plan is read first because it gives the trip and the first and last dates the
            // file is named after.
            DwcaPlan plan;
            const StoreResult planned = DwcaPlan::read(databaseFile, options.dates, lookups, &plan);
            if (!planned.ok()) {
                outcome.error = planned.error();
                return;
            }
            QDir().mkpath(outcome.folder);
            // Each part of the name falls back when it is missing: the settings' trip when the
            // rows name none, and the plan's first or last date when that end of the range was
            // left open.
            outcome.path =
                QDir(outcome.folder)
                    .filePath(DwcaExporter::fileNameOf(
                        plan.trip.isEmpty() ? outcome.trip : plan.trip,
                        options.dates.from.isEmpty() ? plan.firstDate : options.dates.from,
                        options.dates.to.isEmpty() ? plan.lastDate : options.dates.to));
            const StoreResult written =
                DwcaExporter(lookups, options)
                    .write(databaseFile, outcome.path, &outcome.summary, progress);
            if (!written.ok()) {
                outcome.error = written.error();
            }
        },
        [this](const Outcome& outcome) { finish(outcome); });
    return true;
}

void DwcaExchange::finish(const Outcome& outcome)
{
    if (!outcome.error.isEmpty()) {
        fail(outcome.error);
        emit exportFinished(false, QString());
        return;
    }
    // A refused run wrote nothing. The unknown codes are stored before unknownSpeciesFound, their
    // notify signal, so the view sees them when it asks the user to confirm and can then export
    // again with skipUnknown.
    if (outcome.summary.refused) {
        m_unknownSpecies = DwcaPlan::describe(outcome.summary.unknown);
        fail(QStringLiteral("%1 species code(s) have no scientific name: %2; nothing written")
                 .arg(outcome.summary.unknown.size())
                 .arg(m_unknownSpecies),
             QStringLiteral("WARNING"));
        emit unknownSpeciesFound(m_unknownSpecies);
        emit exportFinished(false, QString());
        return;
    }
    const DwcaExporter::Summary& s = outcome.summary;
    // The log gets the counts, while resultText gets the exporter's fuller description.
    log().logger(QStringLiteral("INFO"),
                 QStringLiteral("Darwin Core Archive written: %1 (%2 occurrences in %3 intervals)")
                     .arg(outcome.path)
                     .arg(s.occurrences)
                     .arg(s.intervals));
    setResult(DwcaExporter::describe(s, outcome.path));
    emit exportFinished(true, outcome.path);
}
