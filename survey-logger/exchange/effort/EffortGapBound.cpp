/*
 * Reads the effort gap bound from a campaign's JSON: ofCampaignJson checks the text and the range,
 * and inConfiguration reads a folder's file through it and falls back to the default on any
 * failure.
 */
#include "EffortGapBound.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<int> EffortGapBound::ofCampaignJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        *error = QStringLiteral("the campaign file is not a JSON object (%1)")
                     .arg(parseError.errorString());
        return std::nullopt;
    }
    // An absent maxLegSeconds, or one that is not a number, takes the default, which then passes
    // the range check.
    const int seconds = document.object().value("maxLegSeconds").toInt(defaultSeconds);
    if (seconds < 1 || seconds > largestSeconds) {
        *error = QStringLiteral("maxLegSeconds must be 1 to %1").arg(largestSeconds);
        return std::nullopt;
    }
    return seconds;
}

int EffortGapBound::inConfiguration(const QString& configurationFolder)
{
    QFile file(QDir(configurationFolder).filePath(QStringLiteral("esasCampaign.json")));
    QString error;
    const std::optional<int> seconds =
        file.open(QIODevice::ReadOnly) ? ofCampaignJson(file.readAll(), &error) : std::nullopt;
    return seconds.value_or(defaultSeconds);
}
