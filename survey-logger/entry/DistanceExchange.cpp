/*
 * Writes the distance-sampling table in a background run. exportDistance checks the dates and the
 * export folder. It loads the configuration folder's ESAS lookups for distance bands and flying
 * codes, and packs all the writer needs into a Request copied into the worker. There runExport
 * checks the typed species against the data and the validation list, loads the survey area and
 * writes the file. It leaves a summary, or an error with its level, in the Outcome that finish
 * reports back on the window's thread.
 */
#include "DistanceExchange.h"

#include "exchange/checks/DataCheck.h"
#include "exchange/distance/DistanceExporter.h"
#include "exchange/effort/EffortGapBound.h"
#include "exchange/effort/EsasLookups.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/PickedPath.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

// What the export thread hands back to the window's thread.
struct DistanceExchange::Outcome
{
    QString path;
    QString error;                           // empty when the file was written
    QString level = QStringLiteral("ERROR"); // of the error: WARNING for what the user typed
    DistanceExporter::Summary summary;
};

namespace {

// What the thread needs to check and write, copied from the window's side.
struct Request
{
    DistanceExporter::Options options;
    QStringList species; // as typed, upper case
    QString speciesList; // the species validation list file
    QString areaFile;
    QString databaseFile;
};

// request is taken by value, so its species set and area can be filled in here without touching
// the caller's copy. error and level are written only on failure; summary is filled by the writer.
void runExport(Request request, const QString& path, const BackgroundTask::Progress& progress,
               DistanceExporter::Summary* summary, QString* error, QString* level)
{
    const StoreValue<QSet<QString>> inData = DistanceExporter::speciesOf(request.databaseFile);
    if (!inData.ok()) {
        *error = inData.error();
        return;
    }
    if (!request.species.isEmpty()) {
        // A typed code counts as known when it occurs either in the data or in the species
        // validation list.
        const QSet<QString> known = inData.value() + DataCheck::speciesCodesOf(request.speciesList);
        QStringList unknown;
        for (const QString& code : request.species) {
            if (!known.contains(code)) {
                unknown << code;
            }
        }
        // Unknown codes are listed in typed order, for example "A, B", and stop the run before any
        // file is written. With no species typed, options.species is left as it was.
        if (!unknown.isEmpty()) {
            *error = QStringLiteral("unknown species code %1: in neither the species list nor "
                                    "the data")
                         .arg(unknown.join(QStringLiteral(", ")));
            *level = QStringLiteral("WARNING");
            return;
        }
        request.options.species = QSet<QString>(request.species.begin(), request.species.end());
    }
    if (!request.areaFile.isEmpty()) {
        // SurveyArea::fromFile fills error itself; an unreadable area file counts as the user's
        // mistake, hence WARNING.
        request.options.area = SurveyArea::fromFile(request.areaFile, error);
        if (!request.options.area) {
            *level = QStringLiteral("WARNING");
            return;
        }
    }
    const StoreResult written =
        DistanceExporter(request.options).write(request.databaseFile, path, summary, progress);
    if (!written.ok()) {
        *error = written.error();
    }
}

bool isDateOrEmpty(const QString& date)
{
    return date.isEmpty() || QDate::fromString(date, Qt::ISODate).isValid();
}

} // namespace

DistanceExchange::DistanceExchange(const Parts& parts, QObject* parent)
    : ExchangeRun(parts.log, QStringLiteral("exportDistance"), parent), m_parts(parts)
{
    connect(this, &ExchangeRun::runningChanged, this, &DistanceExchange::exportingChanged);
}

QString DistanceExchange::newFilePath() const
{
    const QDir folder(m_parts.settings.exportDirName());
    const QString stem =
        QStringLiteral("distance_%1")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString path = folder.filePath(stem + QStringLiteral(".csv"));
    // An existing file is never replaced: if distance_<stamp>.csv exists, distance_<stamp>_2.csv
    // is tried next, then _3, and so on.
    for (int n = 2; QFile::exists(path); ++n) {
        path = folder.filePath(stem + QStringLiteral("_%1.csv").arg(n));
    }
    return path;
}

bool DistanceExchange::exportDistance(const QString& from, const QString& to,
                                      const QString& species, const QString& areaFile)
{
    // Only one table is written at a time.
    if (running()) {
        return fail(QStringLiteral("a distance-sampling table is already being written"),
                    QStringLiteral("WARNING"));
    }
    const QString first = from.trimmed();
    const QString last = to.trimmed();
    // Either bound may be empty, which leaves that end of the range open.
    if (!isDateOrEmpty(first) || !isDateOrEmpty(last)) {
        return fail(QStringLiteral("dates must be written as YYYY-MM-DD, or left empty"),
                    QStringLiteral("WARNING"));
    }
    if (!QDir().mkpath(m_parts.settings.exportDirName())) {
        return fail(QStringLiteral("cannot make the export folder ") +
                    m_parts.settings.exportDirName());
    }
    Request request;
    request.options.dates = {first, last};
    // The campaign's gap bound becomes the longest leg, in seconds.
    request.options.maxLegSeconds = EffortGapBound::inConfiguration(m_parts.configurationFolder);
    EsasLookups lookups;
    QString error;
    // The configuration folder's lookups supply the distance bins and flying codes; if overlaying
    // them fails, the export stops before it starts.
    if (!lookups.overlayFolder(m_parts.configurationFolder, &error)) {
        return fail(error);
    }
    request.options.bands = DistanceBands(lookups.bins, lookups.distanceBins);
    request.options.flying = lookups.flying;
    // split drops empty parts and the trim check drops blank ones, so " a, ,b" gives A and B.
    for (const QString& code : species.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!code.trimmed().isEmpty()) {
            request.species << code.trimmed().toUpper();
        }
    }
    request.speciesList = m_parts.settings.speciesValidationListFilename();
    // The area file may arrive as a file picker's URL and is turned into a local path.
    request.areaFile = PickedPath::fromUrl(areaFile.trimmed());
    request.databaseFile = m_parts.database.connection().filePath();
    Outcome outcome;
    outcome.path = newFilePath();
    // The thread reads on connections of its own and touches nothing of this object.
    runBeside(
        QStringLiteral("writing the distance-sampling table..."), outcome,
        [request](Outcome& outcome, const BackgroundTask::Progress& progress) {
            runExport(request, outcome.path, progress, &outcome.summary, &outcome.error,
                      &outcome.level);
        },
        [this](const Outcome& outcome) { finish(outcome); });
    return true;
}

void DistanceExchange::finish(const Outcome& outcome)
{
    if (!outcome.error.isEmpty()) {
        fail(outcome.error, outcome.level);
        emit exportFinished(false, QString());
        return;
    }
    const QString text = DistanceExporter::describe(outcome.summary, outcome.path);
    log().logger(QStringLiteral("INFO"),
                 QStringLiteral("distance-sampling table written: ") + text.section('\n', 0, 0));
    setResult(text);
    emit exportFinished(true, outcome.path);
}
