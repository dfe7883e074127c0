#include "GisExchange.h"

#include "exchange/EsasCampaign.h"
#include "exchange/GisExporter.h"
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

GisExchange::GisExchange(const Parts& parts, QObject* parent) : QObject(parent), m_parts(parts)
{
    connect(&m_task, &BackgroundTask::runningChanged, this, &GisExchange::exportingChanged);
    connect(&m_task, &BackgroundTask::progressChanged, this, &GisExchange::progressChanged);
}

QStringList GisExchange::formats() const
{
    return GisFormat::names();
}

void GisExchange::setResult(const QString& text)
{
    m_resultText = text;
    emit resultTextChanged();
}

bool GisExchange::fail(const QString& message, const QString& level)
{
    m_parts.log.logger(level, QStringLiteral("error in exportGis: ") + message);
    setResult(message);
    return false;
}

qint64 GisExchange::gapBound() const
{
    return EsasCampaign::maxLegSecondsIn(m_parts.configurationFolder);
}

// gis_<stamp>.<extension> in the export folder, with no file of that stem there (the
// formats of one layer a file put the other layers beside it under the same stem).
QString GisExchange::newFilePath(const QString& extension) const
{
    const QDir folder(m_parts.settings.exportDirName());
    const QString stamp = QStringLiteral("gis_%1").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString stem = stamp;
    for (int n = 2; !folder.entryList({stem + QStringLiteral("*")}, QDir::Files).isEmpty(); ++n) {
        stem = stamp + QStringLiteral("_%1").arg(n);
    }
    return folder.filePath(stem + QLatin1Char('.') + extension);
}

bool GisExchange::exportGis(const QString& formatName, const QString& date)
{
    if (m_task.running()) {
        return fail(QStringLiteral("a GIS export is already running"), QStringLiteral("WARNING"));
    }
    const std::optional<GisFormat> format = GisFormat::named(formatName);
    if (!format) {
        return fail(QStringLiteral("unknown format \"%1\"; one of %2")
                        .arg(formatName, GisFormat::names().join(QStringLiteral(", "))),
                    QStringLiteral("WARNING"));
    }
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
    auto outcome = std::make_shared<Outcome>();
    outcome->path = newFilePath(format->extension());
    const QString databaseFile = m_parts.database.connection().filePath();
    setResult(QStringLiteral("exporting..."));
    m_task.start(
        [options, databaseFile, outcome](const BackgroundTask::Progress& progress) {
            const StoreResult written = GisExporter(options).write(databaseFile, outcome->path,
                                                                   &outcome->summary, progress);
            outcome->error = written.ok() ? QString() : written.error();
        },
        [this, outcome] { finish(*outcome); });
    return true;
}

void GisExchange::finish(const Outcome& outcome)
{
    if (!outcome.error.isEmpty()) {
        fail(outcome.error);
        emit exportFinished(false, QString());
        return;
    }
    m_parts.log.logger(QStringLiteral("INFO"),
                       QStringLiteral("GIS file written: ") + outcome.summary.files.join(", "));
    setResult(GisExporter::describe(outcome.summary));
    emit exportFinished(true, outcome.path);
}
