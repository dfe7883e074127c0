#pragma once

#include "EsasCampaign.h"
#include "EsasFileCheck.h"
#include "exchange/effort/CountIntervals.h"
#include "exchange/effort/EsasLookups.h"
#include "exchange/effort/UtcRowReader.h"
#include "store/StoreValue.h"

#include <QList>
#include <QMap>
#include <QStringList>

// Writes survey data as an ESAS submission file: one FI and one EC record; a sample (ES)
// per UTC date, transect width and transect of on-transect effort; a position (EP) per
// bin (see CountIntervals), placed on the track at the bin's middle, with the distance sailed
// in it on effort; and every on-transect observation (EO) in the bin that holds its time.
// Local dates and times become UTC through the zone offset each row's gps_time carries.
// Rows stream from the database; only per-bin sums and the observations to write are
// kept, and the bins are written as soon as no later row can change them. The file is
// checked against the schemas as it is written and kept only when it passes.
class EsasExporter
{
public:
    struct Tally
    {
        int records = 0;
        qint64 birds = 0;
    };
    struct Summary
    {
        int samples = 0;
        int positions = 0;
        int observations = 0;
        QMap<QString, Tally> bySpecies; // exported, by Pelagrin code
        QMap<QString, Tally> unmapped;  // left out: no ESAS code
        int withoutZone = 0;            // rows whose gps_time gives no zone offset
        int offTransect = 0;            // observations off transect, not exported
        int gaps = 0;                   // stretches between fixes too long for a leg
        qint64 gapSeconds = 0;          // their time in all
        qint64 longestGapSeconds = 0;
        QStringList withoutPosition; // observations left out: no fix near them
        int withoutWidthCount = 0;   // rows on transect without a width
        QStringList withoutWidth;    // the first of them
        // Of a file not written: each told by the row it comes from and the column to fix.
        QList<EsasFileCheck::Problem> problems;
    };

    EsasExporter(const EsasCampaign& campaign, const EsasLookups& lookups);

    // Writes the file for the rows of a database file to outFile and tells what it holds;
    // progress tells how many rows have been read. A file that does not pass its check is
    // not written (summary->problems says why); a failure to read or write is the result.
    StoreResult write(const QString& databaseFile, const QString& outFile, Summary* summary,
                      const UtcRowReader::Progress& progress = {}) const;
    // What a file holds and what was left out, as lines for a person.
    static QString describe(const Summary& summary, const QString& file);

private:
    struct Pending;
    struct Run;

    // One row read: into the bins, the observations waiting for them or the counts.
    void take(const SurveyRow& row, Run& run) const;
    void finish(const CountIntervals::Bin& bin, Run& run) const;
    StoreResult assemble(Run& run, const QString& outFile) const;
    Pending pendingOf(const SurveyRow& row, const QString& code) const;

    EsasCampaign m_campaign;
    EsasLookups m_lookups;
};
