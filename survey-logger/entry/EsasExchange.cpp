/*
 * Validates and keeps the ESAS campaign text, then writes an ESAS file from the observation
 * database on a background thread through ExchangeRun's runBeside. exportEsas runs its checks in
 * order: no export running, a valid campaign, the campaign file kept, the lookups overlaid from
 * the configuration folder, and a readable database. Any failing check ends the call with false
 * through fail. The worker fills an Outcome, and finish turns it into the result text, a log line
 * and exportFinished.
 */
#include "EsasExchange.h"

#include "exchange/effort/EsasLookups.h"
#include "exchange/esas/EsasCampaign.h"
#include "exchange/esas/EsasExporter.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <memory>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// What the export thread hands back to the window's thread.
struct EsasExchange::Outcome
{
    QString path;
    QString error; // empty when the file was written
    EsasExporter::Summary summary;
};

namespace {

// Writes the file of the rows of databaseFile to path, checked as it is written.
void runExport(const EsasExporter& exporter, const QString& databaseFile, const QString& path,
               const UtcRowReader::Progress& progress, EsasExporter::Summary* summary,
               QString* error)
{
    // The export folder may not exist yet, so mkpath creates it and every missing parent.
    QDir().mkpath(QFileInfo(path).path());
    const StoreResult written = exporter.write(databaseFile, path, summary, progress);
    // A write error takes precedence. Otherwise the first check problem is reported with a count
    // of the rest: three problems read "<first> (and 2 more)".
    if (!written.ok()) {
        *error = written.error();
    } else if (!summary->problems.isEmpty()) {
        *error = QStringLiteral("the ESAS file does not pass its check, nothing written: %1%2")
                     .arg(summary->problems.first().text,
                          summary->problems.size() > 1
                              ? QStringLiteral(" (and %1 more)").arg(summary->problems.size() - 1)
                              : QString());
    }
}

} // namespace

EsasExchange::EsasExchange(const Parts& parts, QObject* parent)
    : ExchangeRun(parts.log, QStringLiteral("exportEsas"), parent), m_parts(parts)
{
    connect(this, &ExchangeRun::runningChanged, this, &EsasExchange::exportingChanged);
}

QString EsasExchange::campaignFile() const
{
    return QDir(m_parts.configurationFolder).filePath(QStringLiteral("esasCampaign.json"));
}

void EsasExchange::loadCampaign()
{
    QFile file(campaignFile());
    // A missing or unreadable file empties the text instead of keeping the old one.
    m_campaignText = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    emit campaignTextChanged();
}

QString EsasExchange::newFilePath() const
{
    const QDir folder(m_parts.settings.exportDirName());
    const QString stem = QStringLiteral("esas_%1").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString path = folder.filePath(stem + QStringLiteral(".txt"));
    // An existing file is never overwritten. If esas_<stamp>.txt exists, the name tried next is
    // esas_<stamp>_2.txt, then _3, until a free name is found.
    for (int n = 2; QFile::exists(path); ++n) {
        path = folder.filePath(stem + QStringLiteral("_%1.txt").arg(n));
    }
    return path;
}

bool EsasExchange::exportEsas(const QString& campaignText)
{
    if (running()) {
        return fail(QStringLiteral("an ESAS export is already running"), QStringLiteral("WARNING"));
    }
    QString error;
    const std::optional<EsasCampaign> campaign =
        EsasCampaign::fromJson(campaignText.toUtf8(), &error);
    // The campaign is validated before it is saved, so invalid text never replaces the kept file.
    if (!campaign) {
        return fail(error, QStringLiteral("WARNING")); // the text typed is told what it lacks
    }
    QDir().mkpath(m_parts.configurationFolder);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous campaign file whole.
    QSaveFile kept(campaignFile());
    if (!kept.open(QIODevice::WriteOnly) || kept.write(campaignText.toUtf8()) < 0 ||
        !kept.commit()) {
        return fail(QStringLiteral("cannot keep the campaign file %1: %2")
                        .arg(campaignFile(), kept.errorString()));
    }
    m_campaignText = campaignText;
    emit campaignTextChanged();
    EsasLookups lookups;
    if (!lookups.overlayFolder(m_parts.configurationFolder, &error)) {
        return fail(error);
    }
    Outcome outcome;
    outcome.path = newFilePath();
    // The exporter and the database path are built here and captured by value below, so the worker
    // holds its own copies.
    const EsasExporter exporter(*campaign, lookups);
    const QString databaseFile = m_parts.database.connection().filePath();
    if (refusesToRead(databaseFile)) {
        return false;
    }
    // The thread reads on a connection of its own and touches nothing of this object.
    runBeside(
        QStringLiteral("exporting..."), outcome,
        [exporter, databaseFile](Outcome& outcome, const BackgroundTask::Progress& progress) {
            runExport(exporter, databaseFile, outcome.path, progress, &outcome.summary,
                      &outcome.error);
        },
        [this](const Outcome& outcome) { finish(outcome); });
    return true;
}

void EsasExchange::finish(const Outcome& outcome)
{
    // A worker error is logged and shown through fail, and the signal then carries no path.
    if (!outcome.error.isEmpty()) {
        fail(outcome.error);
        emit exportFinished(false, QString());
        return;
    }
    log().logger(QStringLiteral("INFO"), QStringLiteral("ESAS file written: ") + outcome.path);
    setResult(EsasExporter::describe(outcome.summary, outcome.path));
    emit exportFinished(true, outcome.path);
}
