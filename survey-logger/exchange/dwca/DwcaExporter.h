#pragma once

#include "DwcaDescription.h"
#include "DwcaLookups.h"
#include "DwcaPlan.h"
#include "exchange/effort/CountIntervals.h"
#include "exchange/effort/UtcRowReader.h"
#include "store/StoreResult.h"

#include <QDate>
#include <QMap>
#include <QStringList>

// Writes survey data as a Darwin Core Archive for OBIS and GBIF: nested events (the cruise
// of each trip; a transect sample per UTC date, transect and width; a count interval per
// bin of CountIntervals, the ESAS export's own, with the distance sailed in it on effort
// and its sailed line), an occurrence for every sighting on transect in an interval, and
// the counts and conditions as measurements or facts. The species without a scientific
// name are found before anything is written: the export stops there unless told to leave
// them out, and then names them. Sightings off transect, without a position of their own,
// without a UTC moment or without a fix within reach are never put in an interval; the
// summary counts or names each. Rows stream from the database; only the open intervals
// and the cruises and samples are held.
class DwcaExporter
{
public:
    struct Options
    {
        QString station; // this installation's, the first part of every identifier
        UtcRowReader::Dates dates;
        bool skipUnknown = false;
        qint64 binSeconds = 300;
        qint64 gapSeconds = 60;
        DwcaDescription description;
        QDate published;
    };
    struct Tally
    {
        int records = 0;
        qint64 birds = 0;
    };
    struct Summary
    {
        // Species without a scientific name: the export was refused (nothing written) or,
        // with skipUnknown, they were left out.
        QList<DwcaPlan::Unknown> unknown;
        bool refused = false;
        int cruises = 0;
        int samples = 0;
        int intervals = 0;
        int occurrences = 0;
        int measurements = 0;
        QMap<QString, Tally> bySpecies; // exported, by Pelagrin code
        int offEffort = 0;              // sightings off transect
        int withoutZone = 0;            // rows whose gps_time gives no zone offset
        QStringList withoutPosition;    // sightings with no position or no fix within reach
        int withoutWidthCount = 0;      // rows on transect without a width
        QStringList withoutWidth;       // the first of them
        int gaps = 0;
        qint64 gapSeconds = 0;
        QString firstDate; // UTC dates of the first and last intervals
        QString lastDate;
    };

    DwcaExporter(const DwcaLookups& lookups, const Options& options);

    // Writes the archive of the rows of a database file to outFile (under a partial name
    // until it is complete); progress tells how many rows have been read. A failure to read
    // or write is the result; a refusal is a success with summary->refused set.
    StoreResult write(const QString& databaseFile, const QString& outFile, Summary* summary,
                      const UtcRowReader::Progress& progress = {}) const;
    // What an archive holds and what was left out, as lines for a person.
    static QString describe(const Summary& summary, const QString& file);
    // The archive's file name: <trip>_<from>_<to>.dwca.zip, characters a file name cannot
    // hold made "-".
    static QString fileNameOf(const QString& trip, const QString& from, const QString& to);
    // The bin length and gap bound of a campaign JSON text (binMinutes, maxLegSeconds), the
    // ESAS export's; false, with the reason, when the text holds no valid ones.
    static bool effortOfCampaign(const QByteArray& json, Options* options, QString* error);

private:
    struct Run;

    void take(const SurveyRow& row, Run& run) const;
    void finish(const CountIntervals::Bin& bin, Run& run) const;
    void writeParents(Run& run) const;

    DwcaLookups m_lookups;
    Options m_options;
};
