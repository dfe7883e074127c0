/*
 * Runs the report command. It checks the date and the database, then loads the gap bound and the
 * data-check bounds from dataChecks.json in the configuration folder, and only then opens the
 * database for reading. The day report's options are filled from the session's settings: basemap,
 * survey areas, species names and valid species list, fix age limit. DayReport then writes one
 * HTML file, whose absolute path is printed.
 */
#include "ReportCommand.h"

#include "DataCommand.h"
#include "DataSession.h"
#include "exchange/checks/DataCheck.h"
#include "exchange/report/DayReport.h"
#include "map/GeoJsonParser.h"
#include "store/AppIdentity.h"
#include "store/PlatformPaths.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The items of the survey-area GeoJSON file; none when there is no such file.
QVariantList surveyAreasOf(const QString& path, DiagnosticLog& log)
{
    // An empty path and an unreadable file both give an empty list. A missing areas file thus
    // yields a report without areas, not an error.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return GeoJsonParser(log).parseGeoJson(QString::fromUtf8(file.readAll()));
}

int writeReport(const QString& database, const QString& date, const QString& outFile)
{
    if (!QDate::fromString(date, Qt::ISODate).isValid()) {
        return DataCommand::fail(
            QStringLiteral("--date needs a date as YYYY-MM-DD, not \"%1\"").arg(date));
    }
    if (const int refused = DataCommand::refusedDatabase(database)) {
        return refused;
    }
    QString error;
    // With no campaign file, the gap bound is the one gis gets without --campaign.
    const std::optional<qint64> gapBound = DataCommand::gapBoundOf(QString(), &error);
    const QString configuration = PlatformPaths::defaultPath(QStringLiteral("config"));
    const std::optional<DataCheckBounds> bounds = DataCheckBounds::fromFile(
        QDir(configuration).filePath(QStringLiteral("dataChecks.json")), &error);
    // Both loaders write their failure into the same error string, and either failure stops the
    // report before the database is opened.
    if (!gapBound || !bounds) {
        return DataCommand::fail(error);
    }
    const std::unique_ptr<DataSession> session = DataSession::openForReading(database, &error);
    if (!session) {
        return DataCommand::fail(error);
    }
    DayReport::Options options;
    options.date = date;
    options.gapSeconds = *gapBound;
    options.basemap = DayReport::basemapOf(DayReport::BasemapChoice::of(*session->settings));
    options.areas =
        DayReportMap::areasOf(surveyAreasOf(session->settings->geoJSONFilename(), session->log));
    options.names = SpeciesNames::ofFolder(configuration);
    options.validSpecies =
        DataCheck::speciesCodesOf(session->settings->speciesValidationListFilename());
    options.checkBounds = *bounds;
    // The fix age limit from the settings overwrites the one read from dataChecks.json, so the
    // settings decide that bound.
    options.checkBounds.fixAgeSeconds = session->settings->fixAgeLimit();
    options.version = AppIdentity::version();
    const StoreResult written = DayReport(options).write(session->connection.filePath(), outFile);
    if (!written.ok()) {
        return DataCommand::fail(written.error());
    }
    QTextStream(stdout) << "written: " << QFileInfo(outFile).absoluteFilePath() << Qt::endl;
    return 0;
}

} // namespace

int ReportCommand::run(const QCommandLineParser& parser, const QStringList&,
                       const QString& database)
{
    // --date only has to be set here. Its form is checked in writeReport, so an empty or malformed
    // value fails there with the date message.
    if (!parser.isSet(QStringLiteral("date")) || parser.value(QStringLiteral("out")).isEmpty()) {
        return DataCommand::fail(QStringLiteral("report needs --date YYYY-MM-DD and --out FILE"));
    }
    return writeReport(database, parser.value(QStringLiteral("date")),
                       parser.value(QStringLiteral("out")));
}
