/*
 * Checks a GIS export request on the window's thread: no run in progress, a known format, an ISO
 * date or none, an export folder that exists or can be made, and a database the reader accepts. It
 * then gives GisExporter copies of the options and of the database path, and runs it through
 * runBeside. The worker fills an Outcome with the path, the summary and any error. finish() turns
 * that Outcome, back on this thread, into a log entry, the result text and exportFinished.
 */
#include "GisExchange.h"

#include "exchange/effort/EffortGapBound.h"
#include "exchange/gis/GisExporter.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <memory>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

// What the export thread hands back to the window's thread.
struct GisExchange::Outcome
{
    QString path;
    QString error; // empty when the files were written
    GisExporter::Summary summary;
};

GisExchange::GisExchange(const Parts& parts, QObject* parent)
    : ExchangeRun(parts.log, QStringLiteral("exportGis"), parent), m_parts(parts)
{
    // The base's running signal is passed on, so exporting's NOTIFY follows every start and end of
    // a run.
    connect(this, &ExchangeRun::runningChanged, this, &GisExchange::exportingChanged);
}

QStringList GisExchange::formats() const
{
    return GisFormat::names();
}

qint64 GisExchange::gapBound() const
{
    return EffortGapBound::inConfiguration(m_parts.configurationFolder);
}

// gis_<stamp>.<extension> in the export folder, with no file of that stem there (the
// formats of one layer a file put the other layers beside it under the same stem).
QString GisExchange::newFilePath(const QString& extension) const
{
    const QDir folder(m_parts.settings.exportDirName());
    const QString stamp = QStringLiteral("gis_%1").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString stem = stamp;
    // The wildcard counts any file that begins with the stem, whatever its extension, as taken: if
    // a file gis_<stamp>* exists, the stem becomes gis_<stamp>_2, then gis_<stamp>_3, until none
    // matches.
    for (int n = 2; !folder.entryList({stem + QStringLiteral("*")}, QDir::Files).isEmpty(); ++n) {
        stem = stamp + QStringLiteral("_%1").arg(n);
    }
    return folder.filePath(stem + QLatin1Char('.') + extension);
}

bool GisExchange::exportGis(const QString& formatName, const QString& date)
{
    if (running()) {
        // Refusals of the request are logged as WARNING; only a folder that cannot be made is an
        // ERROR.
        return fail(QStringLiteral("a GIS export is already running"), QStringLiteral("WARNING"));
    }
    const std::optional<GisFormat> format = GisFormat::named(formatName);
    if (!format) {
        return fail(QStringLiteral("unknown format \"%1\"; one of %2")
                        .arg(formatName, GisFormat::names().join(QStringLiteral(", "))),
                    QStringLiteral("WARNING"));
    }
    // Trimmed, so a date of blanks means every day.
    const QString day = date.trimmed();
    if (!day.isEmpty() && !QDate::fromString(day, Qt::ISODate).isValid()) {
        return fail(QStringLiteral("the date must be written as YYYY-MM-DD, or left empty for "
                                   "every day"),
                    QStringLiteral("WARNING"));
    }
    if (!QDir().mkpath(m_parts.settings.exportDirName())) {
        return fail(QStringLiteral("cannot make the export folder ") +
                    m_parts.settings.exportDirName());
    }
    GisExporter::Options options;
    options.format = *format;
    options.date = day;
    options.maxLegSeconds = gapBound();
    Outcome outcome;
    outcome.path = newFilePath(format->extension());
    // Only the file path goes to the worker, never the open connection.
    const QString databaseFile = m_parts.database.connection().filePath();
    // Nothing has been written yet: the path is only a chosen name, so a refusal leaves no file
    // behind.
    if (refusesToRead(databaseFile)) {
        return false;
    }
    runBeside(
        QStringLiteral("exporting..."), outcome,
        [options, databaseFile](Outcome& outcome, const BackgroundTask::Progress& progress) {
            const StoreResult written =
                GisExporter(options).write(databaseFile, outcome.path, &outcome.summary, progress);
            outcome.error = written.ok() ? QString() : written.error();
        },
        [this](const Outcome& outcome) { finish(outcome); });
    return true;
}

void GisExchange::finish(const Outcome& outcome)
{
    // An empty error means the files were written; fail logs the error at ERROR level and shows it
    // as the result.
    if (!outcome.error.isEmpty()) {
        fail(outcome.error);
        emit exportFinished(false, QString());
        return;
    }
    log().logger(QStringLiteral("INFO"),
                 QStringLiteral("GIS file written: ") + outcome.summary.files.join(", "));
    setResult(GisExporter::describe(outcome.summary));
    // Only the first file's path goes to the views; the log entry above lists every file.
    emit exportFinished(true, outcome.path);
}
