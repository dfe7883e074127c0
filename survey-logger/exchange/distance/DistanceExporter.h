#pragma once

#include "DistanceBands.h"
#include "exchange/effort/EffortGapBound.h"
#include "exchange/effort/UtcRowReader.h"
#include "store/StoreValue.h"
#include "SurveyArea.h"

#include <optional>
#include <QSet>
#include <QStringList>

// Writes the distance-sampling table (DistanceTable) of a database file: one sample per
// stretch of effort (DistanceSamples) with the km sailed on it, as the ESAS export counts
// them, every sighting of the species chosen made on effort in the sample it falls in,
// and one row for each sample without such a sighting. A sighting's distance is the one
// keyed (made perpendicular to the track line with the angle from the bow, where one is
// keyed), else the middle of its band, with the band's limits. Sightings off effort, without
// a position or too far in time from every leg of their track are in no sample; the
// summary counts them and names the last. The file is written under a partial name and
// takes its own only when complete.
class DistanceExporter
{
public:
    struct Options
    {
        UtcRowReader::Dates dates; // local dates, both included; empty: open
        QSet<QString> species;     // upper-case codes; empty: every species
        qint64 maxLegSeconds = EffortGapBound::defaultSeconds;
        DistanceBands bands;
        QSet<QString> flying; // primary behaviours of birds in flight
        std::optional<SurveyArea> area;
    };
    struct Summary
    {
        int samples = 0;
        int samplesWithout = 0; // rows of samples without a sighting
        int sightings = 0;
        qint64 individuals = 0;
        double effortKm = 0;
        int withoutDistance = 0; // written with distance empty
        int offEffort = 0;
        int withoutPosition = 0;
        int outsideLegs = 0;
        QStringList outsideLegsShown; // the first of them, for a person
        int withoutZone = 0;          // rows whose gps_time gives no zone offset
    };

    explicit DistanceExporter(Options options);

    // Writes the table to outFile and tells what it holds and left out; a failure to read
    // or write is the result, and then nothing is left at outFile.
    StoreResult write(const QString& databaseFile, const QString& outFile, Summary* summary,
                      const UtcRowReader::Progress& progress = {}) const;
    // What a table holds and what was left out, as lines for a person.
    static QString describe(const Summary& summary, const QString& file);

    // The species codes (upper case) of the observations of a database file, opened read
    // only; a failure, saying so, when the file is no Pelagrin database.
    static StoreValue<QSet<QString>> speciesOf(const QString& databaseFile);

private:
    struct Run;

    Options m_options;
};
