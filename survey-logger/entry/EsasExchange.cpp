#include "EsasExchange.h"

#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/EsasCampaign.h"
#include "store/EsasExporter.h"
#include "store/EsasLookups.h"
#include "store/ObservationDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

EsasExchange::EsasExchange(const Parts& parts, QObject* parent) : QObject(parent), m_parts(parts) {}

QString EsasExchange::campaignFile() const
{
    return QDir(m_parts.configurationFolder).filePath(QStringLiteral("esasCampaign.json"));
}

void EsasExchange::loadCampaign()
{
    QFile file(campaignFile());
    m_campaignText = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    emit campaignTextChanged();
}

void EsasExchange::setResult(const QString& text)
{
    m_resultText = text;
    emit resultTextChanged();
}

QString EsasExchange::fail(const QString& message, const QString& level)
{
    m_parts.log.logger(level, QStringLiteral("error in exportEsas: ") + message);
    setResult(message);
    return QString();
}

QString EsasExchange::exportEsas(const QString& campaignText)
{
    QString error;
    const std::optional<EsasCampaign> campaign =
        EsasCampaign::fromJson(campaignText.toUtf8(), &error);
    if (!campaign) {
        return fail(error, QStringLiteral("WARNING")); // the text typed is told what it lacks
    }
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
    const StoreValue<QList<QVariantMap>> rows =
        EsasExporter::readRows(m_parts.database.connection());
    if (!rows.ok()) {
        return fail(QStringLiteral("cannot read the observations: ") + rows.error());
    }
    EsasExporter::Summary summary;
    const QByteArray file = EsasExporter(*campaign, lookups).write(rows.value(), &summary);
    if (!summary.problems.isEmpty()) {
        return fail(QStringLiteral("the ESAS file does not pass its check, nothing written: "
                                   "line %1: %2")
                        .arg(summary.problems.first().line)
                        .arg(summary.problems.first().text));
    }
    const QDir folder(m_parts.settings.exportDirName());
    QDir().mkpath(folder.path());
    const QString stem = QStringLiteral("esas_%1").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString path = folder.filePath(stem + QStringLiteral(".txt"));
    for (int n = 2; QFile::exists(path); ++n) {
        path = folder.filePath(stem + QStringLiteral("_%1.txt").arg(n));
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.commit()) {
        return fail(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
    }
    m_parts.log.logger(QStringLiteral("INFO"), QStringLiteral("ESAS file written: ") + path);
    setResult(EsasExporter::describe(summary, path));
    return path;
}
