#pragma once

#include "DwcaLookups.h"
#include "exchange/effort/CountIntervals.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rows of the archive's data files, each a list of fields in the order of its file's
// columns (DwcaTerms): the events (cruise, transect sample, count interval), the
// occurrences, and the measurements or facts of each with the identifiers of the NERC and
// ICES vocabularies that OBIS reads for ship-based seabird counts.
class DwcaRows
{
public:
    // A sighting waiting for its count interval.
    struct Sighting
    {
        QString occurrenceId;
        QString record;
        qint64 utc = 0;
        double latitude = 0;
        double longitude = 0;
        DwcaLookups::Taxon taxon;
        QString code; // Pelagrin's species code, upper case
        QString count;
        QString sex;
        QString age;
        QString behaviour; // primary and secondary, joined
        QString comments;
        QString observers; // port and starboard, joined
        QString distance;  // ICES observation distance letter
        bool insideStrip = false;
        QString label; // the row for a person
    };
    // One measurement or fact, without its event and occurrence.
    struct Fact
    {
        QString type;
        QString typeId;
        QString value;
        QString valueId;
        QString unit;
        QString unitId;
    };
    struct Span
    {
        qint64 first = 0; // UTC seconds: the start of the first interval, the end of the last
        qint64 last = 0;
    };

    static QStringList cruiseEvent(const QString& id, const QString& trip, const QString& vessel,
                                   const Span& span);
    static QStringList sampleEvent(const QString& id, const QString& cruiseId,
                                   const QString& transect, const QString& width,
                                   const QString& distanceBins, const Span& span);
    static QStringList intervalEvent(const QString& id, const QString& sampleId,
                                     const CountIntervals::Bin& bin, const QString& footprintWkt);
    static QStringList occurrence(const QString& eventId, const Sighting& s);
    static QStringList measurement(const QString& eventId, const QString& occurrenceId,
                                   const Fact& fact);

    static QList<Fact> sampleFacts(const QString& width, const QString& distanceBins);
    static QList<Fact> intervalFacts(const CountIntervals::Bin& bin);
    static QList<Fact> occurrenceFacts(const Sighting& s);

    // The count as a number of birds: 0 for none or a text that is no whole number.
    static qint64 birdsOf(const QString& count);
    // An interval of UTC moments as ISO 8601: 2026-06-09T20:00:00Z/2026-06-09T20:05:00Z.
    static QString intervalOf(qint64 start, qint64 end);
    // The area surveyed in an interval, km²: the distance sailed times the strip's width.
    static double areaKm2(const CountIntervals::Bin& bin);
};
