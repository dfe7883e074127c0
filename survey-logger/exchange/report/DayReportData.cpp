/*
 * Derives the day's totals from DayReportData's lists. Sightings are grouped into per-species
 * tallies in one pass and then ranked, and effort kilometres and seconds are summed over all
 * transects.
 */
#include "DayReportData.h"

#include <algorithm>
#include <QHash>

QList<DayReportData::SpeciesTally> DayReportData::speciesTallies() const
{
    // indexOf maps each code to its slot in tallies, so a code gets one entry however often it is
    // sighted, including the empty code.
    QHash<QString, qsizetype> indexOf;
    QList<SpeciesTally> tallies;
    for (const Sighting& sighting : sightings) {
        auto found = indexOf.constFind(sighting.species);
        if (found == indexOf.cend()) {
            found = indexOf.insert(sighting.species, tallies.size());
            tallies.append({sighting.species, 0, 0});
        }
        SpeciesTally& tally = tallies[*found];
        ++tally.records;
        tally.individuals += sighting.count;
    }
    // Codes are unique after grouping, so the order is fully fixed. For example, two codes with 5
    // individuals each are ordered by records, and only then by code.
    std::sort(tallies.begin(), tallies.end(), [](const SpeciesTally& a, const SpeciesTally& b) {
        if (a.individuals != b.individuals) {
            return a.individuals > b.individuals;
        }
        if (a.records != b.records) {
            return a.records > b.records;
        }
        return a.code < b.code;
    });
    return tallies;
}

double DayReportData::effortKm() const
{
    double km = 0;
    for (const Effort& transect : effort) {
        km += transect.km;
    }
    return km;
}

qint64 DayReportData::effortSeconds() const
{
    qint64 seconds = 0;
    for (const Effort& transect : effort) {
        seconds += transect.seconds;
    }
    return seconds;
}
