#pragma once

#include "EsasCampaign.h"
#include "EsasFileCheck.h"
#include "EsasLookups.h"
#include "StoreValue.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QVariantMap>

// Writes survey data as an ESAS submission file: one FI and one EC record; a sample (ES)
// per UTC date, transect width and transect of on-transect effort; a position (EP) per
// bin of the campaign's length, cut at UTC midnight and at a change of transect, placed
// at the bin's middle, with the distance sailed in it; and every on-transect observation
// (EO) in the bin that holds its time. Local dates and times become UTC through the zone
// offset each row's gps_time carries. The written file is checked against the schemas.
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
        QMap<QString, Tally> bySpecies;         // exported, by Pelagrin code
        QMap<QString, Tally> unmapped;          // left out: no ESAS code
        int withoutZone = 0;                    // rows whose gps_time gives no zone offset
        int offTransect = 0;                    // observations off transect, not exported
        QList<EsasFileCheck::Problem> problems; // of the written file
    };

    EsasExporter(const EsasCampaign& campaign, const EsasLookups& lookups);

    // The file for these rows (as the database holds them) and what it holds.
    QByteArray write(const QList<QVariantMap>& rows, Summary* summary) const;

    // The rows the export reads (their non-empty values), in date and time order.
    static StoreValue<QList<QVariantMap>> readRows(const class DatabaseConnection& connection);
    // What a file holds and what was left out, as lines for a person.
    static QString describe(const Summary& summary, const QString& file);

    // The UTC moment of a row's local date and time through its gps_time's offset
    // ("...-0800", "...+05:30", "...Z"); invalid without one.
    static QDateTime utcOf(const QVariantMap& row);

private:
    struct Bin;
    struct Sample;

    EsasCampaign m_campaign;
    EsasLookups m_lookups;
};
