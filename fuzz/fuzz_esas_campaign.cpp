// The ESAS campaign file (esasCampaign.json of the configuration folder) read into a
// campaign; a campaign that was accepted then rates every pair of condition ratings.
// An accepted campaign has its three identifiers and a bin length of 1 to 60 minutes.
#include "exchange/esas/EsasCampaign.h"
#include "FuzzEnvironment.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    QString error;
    const std::optional<EsasCampaign> campaign =
        EsasCampaign::fromJson(FuzzEnvironment::bytesOf(data, size), &error);
    if (!campaign) {
        FuzzEnvironment::require(!error.isEmpty(), "a refusal without a reason");
        return 0;
    }
    FuzzEnvironment::require(!campaign->dataRightsHolder.isEmpty() &&
                                 !campaign->country.isEmpty() && !campaign->campaignId.isEmpty(),
                             "a campaign without its identifiers");
    FuzzEnvironment::require(campaign->binMinutes >= 1 && campaign->binMinutes <= 60,
                             "a bin length out of range");
    const QStringList ratings = {QString(), QStringLiteral("0"), QStringLiteral("3"),
                                 QStringLiteral("5"), QStringLiteral("x")};
    for (const QString& port : ratings) {
        for (const QString& starboard : ratings) {
            const QString rated = campaign->conditionsOf(port, starboard);
            FuzzEnvironment::require(rated.isEmpty() || rated == QLatin1String("G") ||
                                         rated == QLatin1String("M") || rated == QLatin1String("P"),
                                     "a condition other than G, M or P");
        }
    }
    return 0;
}
