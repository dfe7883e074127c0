#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// What an ESAS submission says once per campaign, kept as a JSON file in the
// configuration folder: data rights holder (EDMO code), country, campaign id, access,
// notes, the platform and sampling codes, the length of a position bin, the longest leg
// between two fixes that counts as effort, and the
// thresholds that turn the observers' condition ratings (0-5, higher is better) into
// good, moderate or poor observation conditions.
struct EsasCampaign
{
    QString dataRightsHolder;
    QString country;
    QString campaignId;
    QString dataAccess = QStringLiteral("Restricted");
    QString notes;
    QString platformCode = QStringLiteral("ZZ99");
    QString platformSide;
    QString platformHeight;
    QString samplingMethod;
    QString targetTaxa;
    QString useOfBinoculars;
    int binMinutes = 5;
    // The longest time between two on-transect fixes that still counts as a leg sailed;
    // a longer one (a GPS outage, the program closed) is a gap and adds no effort.
    int maxLegSeconds = 60;
    int goodConditionsFrom = 4;
    int moderateConditionsFrom = 2;

    // The campaign of a JSON text; nothing, with the first fault, when it is not one.
    static std::optional<EsasCampaign> fromJson(const QByteArray& json, QString* error);
    // The gap bound of the campaign file (esasCampaign.json) of a configuration folder; the
    // built-in one when the folder has none or it cannot be read.
    static int maxLegSecondsIn(const QString& configurationFolder);
    // "G", "M" or "P" for the worse of two ratings; empty when neither is given.
    QString conditionsOf(const QString& port, const QString& starboard) const;
};
