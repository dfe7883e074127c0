#pragma once

#include "exchange/effort/EffortGapBound.h"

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
    // The effort's gap bound (EffortGapBound), kept in the same file.
    int maxLegSeconds = EffortGapBound::defaultSeconds;
    int goodConditionsFrom = 4;
    int moderateConditionsFrom = 2;

    // The campaign of a JSON text; nothing, with the first fault, when it is not one.
    static std::optional<EsasCampaign> fromJson(const QByteArray& json, QString* error);
    // "G", "M" or "P" for the worse of two ratings; empty when neither is given.
    QString conditionsOf(const QString& port, const QString& starboard) const;
};
