#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// The longest time between two on-transect fixes that still counts as a leg sailed; a
// longer one (a GPS outage, the program closed) is a gap and adds no effort. Every output
// takes it from the campaign file (esasCampaign.json, member maxLegSeconds) so that the
// ESAS file, the GIS effort and the day report count the same effort.
class EffortGapBound
{
public:
    static constexpr int defaultSeconds = 60;
    static constexpr int largestSeconds = 3600;

    // The bound of a campaign JSON text: its maxLegSeconds, the default when it gives none;
    // nothing, with the reason, when the text is no JSON object or the bound is out of range.
    static std::optional<int> ofCampaignJson(const QByteArray& json, QString* error);
    // The bound of the campaign file of a configuration folder; the default when the folder
    // has none or it cannot be read.
    static int inConfiguration(const QString& configurationFolder);
};
