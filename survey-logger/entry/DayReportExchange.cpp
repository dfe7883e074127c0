/*
 * Makes the day report of one date in a background run. makeReport checks the date, the export
 * folder and the check bounds on the window's thread, then copies every option the report needs.
 * It hands the writing to runBeside. finish comes back on the window's thread with the file's path
 * or the error, records the path, opens the file and emits reportFinished.
 */
#include "DayReportExchange.h"

#include "exchange/checks/DataCheck.h"
#include "exchange/checks/DataCheckBounds.h"
#include "exchange/effort/EffortGapBound.h"
#include "exchange/report/DayReport.h"
#include "map/GeoJsonParser.h"
#include "store/AppIdentity.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <memory>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

// What the report thread hands back to the window's thread.
struct DayReportExchange::Outcome
{
    QString path;
    QString error; // empty when the file was written
};

DayReportExchange::DayReportExchange(const Parts& parts, QObject* parent)
    : ExchangeRun(parts.log, QStringLiteral("makeReport"), parent), m_parts(parts)
{
    // reporting mirrors ExchangeRun's running state, so that state's change signal is forwarded as
    // reportingChanged.
    connect(this, &ExchangeRun::runningChanged, this, &DayReportExchange::reportingChanged);
}

qint64 DayReportExchange::gapBound() const
{
    return EffortGapBound::inConfiguration(m_parts.configurationFolder);
}

// The survey areas of the settings' GeoJSON file, read here: the parser logs on this thread.
QVariantList DayReportExchange::surveyAreas() const
{
    QFile file(m_parts.settings.geoJSONFilename());
    // If no GeoJSON file is set, or the file cannot be opened, the list of areas is empty and the
    // report is made without them.
    if (m_parts.settings.geoJSONFilename().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return m_parts.geoJsonParser.parseGeoJson(QString::fromUtf8(file.readAll()));
}

bool DayReportExchange::makeReport(const QString& date)
{
    // A second call while a report is running is refused before anything is read.
    if (running()) {
        return fail(QStringLiteral("a day report is being made already"),
                    QStringLiteral("WARNING"));
    }
    const QString day = date.trimmed();
    if (!QDate::fromString(day, Qt::ISODate).isValid()) {
        return fail(QStringLiteral("the date must be written as YYYY-MM-DD"),
                    QStringLiteral("WARNING"));
    }
    if (!QDir().mkpath(m_parts.settings.exportDirName())) {
        return fail(QStringLiteral("cannot make the export folder ") +
                    m_parts.settings.exportDirName());
    }
    QString error;
    const std::optional<DataCheckBounds> bounds = DataCheckBounds::fromFile(
        QDir(m_parts.configurationFolder).filePath(QStringLiteral("dataChecks.json")), &error);
    if (!bounds) {
        return fail(error);
    }
    DayReport::Options options;
    options.date = day;
    options.gapSeconds = gapBound();
    options.areas = DayReportMap::areasOf(surveyAreas());
    options.names = SpeciesNames::ofFolder(m_parts.configurationFolder);
    options.validSpecies =
        DataCheck::speciesCodesOf(m_parts.settings.speciesValidationListFilename());
    options.checkBounds = *bounds;
    // The settings' fix-age limit replaces the one read from dataChecks.json.
    options.checkBounds.fixAgeSeconds = m_parts.settings.fixAgeLimit();
    options.version = AppIdentity::version();
    Outcome outcome;
    outcome.path = QDir(m_parts.settings.exportDirName())
                       .filePath(QStringLiteral("day-report_%1.html").arg(day));
    const QString databaseFile = m_parts.database.connection().filePath();
    // When refusesToRead holds for the database file, nothing is started and false is returned,
    // with no message set here.
    if (refusesToRead(databaseFile)) {
        return false;
    }
    const DayReport::BasemapChoice basemap = DayReport::BasemapChoice::of(m_parts.settings);
    // The worker captures only copies (options, basemap choice, database path) and never this, so
    // it shares no state with the window's side.
    runBeside(
        QStringLiteral("making the report of %1...").arg(day), outcome,
        [options, basemap, databaseFile](Outcome& outcome, const BackgroundTask::Progress&) {
            // Opening the basemap lists a folder or reads a package: here, off the window.
            DayReport::Options withBasemap = options;
            withBasemap.basemap = DayReport::basemapOf(basemap);
            const StoreResult written = DayReport(withBasemap).write(databaseFile, outcome.path);
            outcome.error = written.ok() ? QString() : written.error();
        },
        [this](const Outcome& outcome) { finish(outcome); });
    return true;
}

void DayReportExchange::finish(const Outcome& outcome)
{
    // On an error, lastReportPath keeps the path of the earlier report.
    if (!outcome.error.isEmpty()) {
        fail(outcome.error);
        emit reportFinished(false, QString());
        return;
    }
    // The path is stored before reportFinished is emitted. That signal also notifies
    // lastReportPath, so a view reading the property then gets the new path.
    m_lastReportPath = outcome.path;
    log().logger(QStringLiteral("INFO"), QStringLiteral("Day report written: ") + outcome.path);
    setResult(QStringLiteral("written: ") + outcome.path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(outcome.path));
    emit reportFinished(true, outcome.path);
}
