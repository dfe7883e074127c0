/*
 * Turns the campaign JSON into an EsasCampaign and rates observation conditions with its
 * thresholds. fromJson reads each text member through textOf, keeps the struct's own defaults for
 * dataAccess and platformCode when those members are absent, then checks the three required
 * members and the bin length, and takes the gap bound from the same bytes through EffortGapBound.
 * conditionsOf maps the worse of a port and a starboard rating to "G", "M" or "P".
 */
#include "EsasCampaign.h"

#include "exchange/effort/EffortGapBound.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A member as text, whether the file gives it as text or as a number.
QString textOf(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    // A number such as 12 comes out as "12"; a missing member, or any other kind of value, gives
    // empty text, which the required-member check treats as not given.
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
}

} // namespace

std::optional<EsasCampaign> EsasCampaign::fromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // A valid document that is an array also fails here, then with a parse error that reports no
    // error.
    if (!document.isObject()) {
        *error = QStringLiteral("the campaign file is not a JSON object (%1)")
                     .arg(parseError.errorString());
        return std::nullopt;
    }
    const QJsonObject o = document.object();
    EsasCampaign campaign;
    campaign.dataRightsHolder = textOf(o, "dataRightsHolder");
    campaign.country = textOf(o, "country");
    campaign.campaignId = textOf(o, "campaignId");
    // Tested with contains so the default "Restricted" stays when the member is absent; a member
    // that is present but null still gives empty text.
    if (o.contains("dataAccess")) {
        campaign.dataAccess = textOf(o, "dataAccess");
    }
    campaign.notes = textOf(o, "notes");
    if (o.contains("platformCode")) {
        campaign.platformCode = textOf(o, "platformCode");
    }
    campaign.platformSide = textOf(o, "platformSide");
    campaign.platformHeight = textOf(o, "platformHeight");
    campaign.samplingMethod = textOf(o, "samplingMethod");
    campaign.targetTaxa = textOf(o, "targetTaxa");
    campaign.useOfBinoculars = textOf(o, "useOfBinoculars");
    // toInt falls back to the default for a missing member and for any value that is not a whole
    // JSON number, so "binMinutes": "10" gives 5.
    campaign.binMinutes = o.value("binMinutes").toInt(5);
    campaign.goodConditionsFrom = o.value("goodConditionsFrom").toInt(4);
    campaign.moderateConditionsFrom = o.value("moderateConditionsFrom").toInt(2);
    // Checked in this order, so only the first empty one of the three is reported.
    for (const auto& [name, value] : {std::pair{"dataRightsHolder", campaign.dataRightsHolder},
                                      {"country", campaign.country},
                                      {"campaignId", campaign.campaignId}}) {
        if (value.isEmpty()) {
            *error = QStringLiteral("the campaign file gives no %1").arg(QLatin1String(name));
            return std::nullopt;
        }
    }
    if (campaign.binMinutes < 1 || campaign.binMinutes > 60) {
        *error = QStringLiteral("binMinutes must be 1 to 60");
        return std::nullopt;
    }
    // When EffortGapBound gives no bound, the result is nothing too, with whatever that call put
    // in error.
    const std::optional<int> gapBound = EffortGapBound::ofCampaignJson(json, error);
    if (!gapBound) {
        return std::nullopt;
    }
    campaign.maxLegSeconds = *gapBound;
    return campaign;
}

QString EsasCampaign::conditionsOf(const QString& port, const QString& starboard) const
{
    bool portOk = false;
    bool starboardOk = false;
    const int portRating = port.toInt(&portOk);
    const int starboardRating = starboard.toInt(&starboardOk);
    // toInt fails on empty or non-numeric text. With the defaults 4 and 2: "3" and "" rate 3,
    // giving "M"; "5" and "1" rate 1, giving "P".
    if (!portOk && !starboardOk) {
        return QString();
    }
    const int worse = portOk && starboardOk ? std::min(portRating, starboardRating)
                                            : (portOk ? portRating : starboardRating);
    if (worse >= goodConditionsFrom) {
        return QStringLiteral("G");
    }
    return worse >= moderateConditionsFrom ? QStringLiteral("M") : QStringLiteral("P");
}
