#pragma once

#include "SurveyRow.h"
#include "TrackKey.h"

#include <functional>
#include <map>
#include <optional>
#include <QList>
#include <QString>

// The count intervals of a survey (the ESAS export's position bins, the GIS effort, the day
// report's effort table) and the effort sailed in them, built from rows that
// arrive in UTC order. A bin is a stretch of the campaign's bin length within a UTC day
// (bins start at whole multiples of the length after midnight; the last one of a day ends
// at midnight) and of one transect and width. Distance counts only along legs: between
// consecutive on-transect fixes of one transect with no off-transect row between them and
// at most the gap bound apart; a leg is shared among the bins it crosses by time. Longer
// gaps are counted, not sailed. A bin's position is the track at its middle; failing that,
// its fix nearest the middle; failing that, the nearest fix of its transect within the gap
// bound of the bin; failing that it has none (and is not written). Bins are handed over as
// soon as no later row can change them.
class CountIntervals
{
public:
    struct Fix
    {
        qint64 utc = 0;
        double latitude = 0;
        double longitude = 0;
    };
    // The survey conditions a row was logged in.
    struct Conditions
    {
        QString beaufort;
        QString portCondition;
        QString starboardCondition;
    };
    struct Bin
    {
        qint64 start = 0; // UTC seconds since the epoch
        qint64 end = 0;   // the next bin's start, or midnight
        TrackKey trackKey;
        double distanceKm = 0;
        std::optional<Fix> first; // the bin's own effort fixes, first and last
        std::optional<Fix> last;
        std::optional<Fix> atMiddle; // the track at the middle, along a leg
        std::optional<Fix> position; // set by resolvePositions()
        // Those of the bin's first fix; where it has none, of its first observation or of
        // the fix that starts the leg through it.
        Conditions conditions;
        bool conditionsFromFix = false;
        bool hasConditions = false;
        int observers = 0;
        QList<qsizetype> observations; // indexes given by the caller, in time order
        QString firstRow;              // the first row stored in it, for a person

        qint64 middle() const { return start + (end - start) / 2; }
        QString width() const { return trackKey.width; }
    };
    using Key = std::pair<qint64, TrackKey>; // start, track
    using Bins = std::map<Key, Bin>;

    CountIntervals(qint64 binSeconds, qint64 gapSeconds);

    // An on-transect fix with a position and a UTC moment.
    void addFix(const SurveyRow& row);
    // An on-transect observation with a UTC moment, known to the caller by index.
    void addObservation(const SurveyRow& row, qsizetype index);
    // An off-transect row: no leg runs across it.
    void breakEffort() { m_lastFix.reset(); }
    using Finished = std::function<void(const Bin&)>;
    // Hands over, in time order and each with its position where it can have one, the bins
    // that no row still to come (at utc or later) can change, and lets them go: only the
    // bins of the last few minutes are held however long the cruise.
    void finishBefore(qint64 utc, const Finished& finished);
    // Hands over every bin left; after the last row.
    void finishAll(const Finished& finished);

    int gaps() const { return m_gaps; }
    qint64 gapSeconds() const { return m_gapTotal; }
    qint64 longestGapSeconds() const { return m_longestGap; }

    // The track between two fixes at a moment between them: latitude and the wrapped
    // longitude difference interpolated, the longitude normalised to (-180, 180].
    static Fix interpolate(const Fix& from, const Fix& to, qint64 at);
    // A row for a person: its kind, record number, local date and time.
    static QString labelOf(const SurveyRow& row);
    // Distance on the WGS 84 ellipsoid in kilometres.
    static double kmBetween(const Fix& a, const Fix& b);
    // A row off transect ends the leg it falls in, except a sighting outside the strip
    // ("OFF-TX"), logged off transect while the ship stays on effort.
    static bool endsEffort(const SurveyRow& row);

    // Told of every leg as it is counted: its two fixes, its track and its length.
    using LegSink =
        std::function<void(const Fix& from, const Fix& to, const TrackKey& trackKey, double km)>;
    void setLegSink(LegSink sink) { m_legSink = std::move(sink); }
    // A longitude in (-180, 180].
    static double normalisedLongitude(double longitude);

private:
    struct LastFix
    {
        Fix fix;
        TrackKey trackKey;
        Conditions conditions;
    };

    Bin& binAt(qint64 utc, const TrackKey& trackKey);
    Bin& binFor(qint64 utc, const TrackKey& trackKey);
    static void takeConditions(Bin& bin, const Conditions& conditions, bool fromFix);
    void addLeg(const LastFix& from, const Fix& to);
    void finishFirst(const Finished& finished);
    void place(Bin& bin, Bins::iterator at);

    qint64 m_binSeconds;
    qint64 m_gapBound;
    Bins m_bins;
    Bin* m_lastBin = nullptr; // the bin binAt() gave last (map nodes stay where they are)
    std::optional<LastFix> m_lastFix;
    std::map<TrackKey, Fix> m_lastFinishedFix; // by track: the last fix of the bins let go
    int m_gaps = 0;
    qint64 m_gapTotal = 0;
    qint64 m_longestGap = 0;
    LegSink m_legSink;
};
