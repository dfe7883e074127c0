#pragma once

#include "TrackKey.h"

#include <optional>
#include <QString>

// One row of the observations table as every output reads it: the moment in UTC, the
// effort state and survey conditions of every row, the position where there is one, and
// the values an observation record takes. Text values are trimmed, with tabs and line
// breaks made blanks, as a field of a tab-separated file must be.
struct SurveyRow
{
    QString type;              // "GPS", "USER" or "DEL"
    std::optional<qint64> utc; // seconds since the epoch; none without a zone offset
    // The moment gps_time itself names (it may differ from date and time where keying moved
    // a second sighting of one second on to the next); none where it names none.
    std::optional<qint64> stampUtc;
    bool onTransect = false;
    QString transect;
    QString width; // tx_width, metres
    QString portObserver;
    QString starboardObserver;
    QString portCondition;
    QString starboardCondition;
    QString beaufort;
    bool hasPosition = false;
    double latitude = 0;
    double longitude = 0;
    QString date;
    QString time;
    QString record;
    // The fix's quality at the stamp; negative where not stored.
    int fixSatellites = -1;
    double fixHdop = -1;
    qint64 fixAge = -1;
    QString trip; // trip_id
    QString vessel;
    // Observations only.
    QString species;
    QString count;
    QString bin;
    QString behaviour;
    QString secondaryBehaviour;
    QString age;
    QString sex;
    QString plumage;
    QString flock;
    QString comments;
    QString distance; // metres to the animals, as keyed
    QString angle;    // degrees from the bow, as keyed

    // The track of the row: its width and transect.
    TrackKey trackKey() const { return {width, transect}; }
    bool isFix() const { return type == QLatin1String("GPS"); }
    bool isObservation() const { return type == QLatin1String("USER"); }
    int observers() const
    {
        return int(!portObserver.isEmpty()) + int(!starboardObserver.isEmpty());
    }
};
