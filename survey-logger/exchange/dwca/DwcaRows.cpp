/*
 * Builds each row of the archive's three data files as a list of strings in DwcaTerms' column
 * order, so a field moved here must move there too. The event builders give three levels linked by
 * parent ids, and occurrence gives one sighting. The fact builders give lists that measurement()
 * prefixes with the event and occurrence ids. Vocabulary identifiers come from two base URIs
 * joined with fixed codes.
 */
#include "DwcaRows.h"

#include "DwcaIdentifiers.h"

namespace {

const QString nerc = QStringLiteral("http://vocab.nerc.ac.uk/collection/");
const QString ices = QStringLiteral("https://vocab.ices.dk/services/rdf/collection/");

// Builds the entry URI of a P01 code; p06 below does the same for P06 codes.
QString p01(const char* id)
{
    return nerc + QStringLiteral("P01/current/%1/").arg(QLatin1String(id));
}

QString p06(const char* id)
{
    return nerc + QStringLiteral("P06/current/%1/").arg(QLatin1String(id));
}

// Fixed notation with the given decimals, e.g. 52.1 at 6 gives 52.100000.
QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// The vocabulary entry of a life stage or sex where one is known for the stored text.
QString lifeStageId(const QString& age)
{
    // Only Adult, in any case, has an entry; any other age gives an empty identifier.
    return age.compare(QLatin1String("Adult"), Qt::CaseInsensitive) == 0
               ? nerc + QStringLiteral("S11/current/S1116/")
               : QString();
}

QString sexId(const QString& sex)
{
    // Matches Female and Male in any case; any other text gives an empty identifier.
    if (sex.compare(QLatin1String("Female"), Qt::CaseInsensitive) == 0) {
        return nerc + QStringLiteral("S10/current/S102/");
    }
    if (sex.compare(QLatin1String("Male"), Qt::CaseInsensitive) == 0) {
        return nerc + QStringLiteral("S10/current/S103/");
    }
    return QString();
}

// Shared by the cruise and sample events; the sample event appends its strip width and bands.
const QString protocol = QStringLiteral(
    "ship-based line transect count of seabirds with distance bands, flying birds counted "
    "by snapshot (ESAS method)");

} // namespace

qint64 DwcaRows::birdsOf(const QString& count)
{
    // A count that parses as a whole number is clamped at 0 from below: "12" gives 12 and "-3"
    // gives 0. "3.5" or "abc" fail to parse and also give 0.
    bool ok = false;
    const qint64 birds = count.toLongLong(&ok);
    return ok ? std::max<qint64>(0, birds) : 0;
}

QString DwcaRows::intervalOf(qint64 start, qint64 end)
{
    return DwcaIdentifiers::isoUtc(start) + QLatin1Char('/') + DwcaIdentifiers::isoUtc(end);
}

double DwcaRows::areaKm2(const CountIntervals::Bin& bin)
{
    // The width is in metres, hence /1000: 2.5 km sailed in a 300 m strip gives 0.75 km².
    return bin.distanceKm * bin.width().toDouble() / 1000;
}

QStringList DwcaRows::cruiseEvent(const QString& id, const QString& trip, const QString& vessel,
                                  const Span& span)
{
    // The fifteen fields follow the event columns: trip in fieldNumber, span in eventDate and
    // vessel in eventRemarks. Position fields stay empty at this level.
    return {id,
            QString(),
            QStringLiteral("cruise"),
            trip,
            intervalOf(span.first, span.last),
            QString(),
            QString(),
            QString(),
            QString(),
            QString(),
            protocol,
            QString(),
            QString(),
            QString(),
            vessel.isEmpty() ? QString() : QStringLiteral("vessel: ") + vessel};
}

QStringList DwcaRows::sampleEvent(const QString& id, const QString& cruiseId,
                                  const QString& transect, const QString& width,
                                  const QString& distanceBins, const Span& span)
{
    // Uses the same layout; the transect is the fieldNumber, and the protocol text adds the strip
    // width and band edges.
    return {id,
            cruiseId,
            QStringLiteral("sample"),
            transect,
            intervalOf(span.first, span.last),
            QString(),
            QString(),
            QString(),
            QString(),
            QString(),
            protocol +
                QStringLiteral(", strip %1 m wide, distance bands %2 m").arg(width, distanceBins),
            QString(),
            QString(),
            QString(),
            QString()};
}

QStringList DwcaRows::intervalEvent(const QString& id, const QString& sampleId,
                                    const CountIntervals::Bin& bin, const QString& footprintWkt)
{
    // Expects bin.position to be set, since it is dereferenced. Longitudes are normalised, and the
    // footprint SRS is given only with a footprint. The area fills sampleSizeValue and the
    // distance fills samplingEffort.
    return {id,
            sampleId,
            QStringLiteral("count interval"),
            QString(),
            intervalOf(bin.start, bin.end),
            number(bin.position->latitude, 6),
            number(CountIntervals::normalisedLongitude(bin.position->longitude), 6),
            QStringLiteral("EPSG:4326"),
            footprintWkt,
            footprintWkt.isEmpty() ? QString() : QStringLiteral("EPSG:4326"),
            QString(),
            number(areaKm2(bin), 4),
            QStringLiteral("square kilometre"),
            QStringLiteral("%1 km sailed on effort").arg(number(bin.distanceKm, 3)),
            QString()};
}

QStringList DwcaRows::occurrence(const QString& eventId, const Sighting& s)
{
    // An empty count leaves individualCount empty and the status present. A count giving 0 birds,
    // including one that is no whole number, is written as absent.
    const bool counted = !s.count.isEmpty();
    return {eventId,
            s.occurrenceId,
            s.record,
            DwcaIdentifiers::isoUtc(s.utc),
            number(s.latitude, 6),
            number(CountIntervals::normalisedLongitude(s.longitude), 6),
            QStringLiteral("EPSG:4326"),
            QStringLiteral("HumanObservation"),
            counted && birdsOf(s.count) == 0 ? QStringLiteral("absent") : QStringLiteral("present"),
            s.taxon.scientificName,
            QStringLiteral("urn:lsid:marinespecies.org:taxname:%1").arg(s.taxon.aphiaId),
            QStringLiteral("Animalia"),
            counted ? QString::number(birdsOf(s.count)) : QString(),
            s.sex.toLower(),
            s.age.toLower(),
            s.behaviour,
            s.comments,
            s.observers};
}

QStringList DwcaRows::measurement(const QString& eventId, const QString& occurrenceId,
                                  const Fact& f)
{
    // Eight fields, in the measurement file's column order.
    return {eventId, occurrenceId, f.type, f.typeId, f.value, f.valueId, f.unit, f.unitId};
}

QList<DwcaRows::Fact> DwcaRows::sampleFacts(const QString& width, const QString& distanceBins)
{
    // Three facts for each sample event, carried without an occurrence.
    return {{QStringLiteral("transect width"), QString(), width, QString(), QStringLiteral("m"),
             p06("ULAA")},
            {QStringLiteral("sampling method"), p01("SAMPPROT"),
             QStringLiteral("ship-based transect with distance estimation and snapshot for "
                            "flying birds"),
             ices + QStringLiteral("BD_CountMethod/1"), QString(), p06("XXXX")},
            {QStringLiteral("distance bins"), QString(), distanceBins, QString(),
             QStringLiteral("m"), p06("XXXX")}};
}

QList<DwcaRows::Fact> DwcaRows::intervalFacts(const CountIntervals::Bin& bin)
{
    QList<Fact> facts;
    bool ok = false;
    // Wind force is reported only for whole numbers 0 to 12; anything else leaves the fact out.
    // Distance sailed and area are always added.
    const int beaufort = bin.conditions.beaufort.toInt(&ok);
    if (ok && beaufort >= 0 && beaufort <= 12) {
        facts << Fact{
            QStringLiteral("wind force"), p01("WMOCWFBF"),
            QString::number(beaufort),    ices + QStringLiteral("Beaufort/%1").arg(beaufort),
            QStringLiteral("Beaufort"),   p06("UUUU")};
    }
    facts << Fact{QStringLiteral("distance sailed on effort"),
                  p01("DISTPHMS"),
                  number(bin.distanceKm, 3),
                  QString(),
                  QStringLiteral("km"),
                  p06("ULKM")}
          << Fact{QStringLiteral("area surveyed"), p01("SAMPARAX"),
                  number(areaKm2(bin), 4),         QString(),
                  QStringLiteral("km2"),           p06("SQKM")};
    return facts;
}

QList<DwcaRows::Fact> DwcaRows::occurrenceFacts(const Sighting& s)
{
    QList<Fact> facts;
    // Count, distance, life stage and sex appear only when stored. The in-transect fact is always
    // added, as True or False.
    if (!s.count.isEmpty()) {
        facts << Fact{QStringLiteral("individual count"), p01("OCOUNT01"),
                      QString::number(birdsOf(s.count)),  QString(),
                      QStringLiteral("individuals"),      p06("UUUU")};
    }
    if (!s.distance.isEmpty()) {
        // The distance letter forms both the value and the end of its value identifier.
        facts << Fact{QStringLiteral("observation distance"),
                      ices + QStringLiteral("ObservationDistance"),
                      s.distance,
                      ices + QStringLiteral("ObservationDistance/") + s.distance,
                      QString(),
                      QString()};
    }
    facts << Fact{QStringLiteral("in transect"),
                  QString(),
                  s.insideStrip ? QStringLiteral("True") : QStringLiteral("False"),
                  QString(),
                  QString(),
                  p06("XXXX")};
    if (!s.age.isEmpty()) {
        facts << Fact{QStringLiteral("life stage"), p01("LSTAGE01"), s.age.toLower(),
                      lifeStageId(s.age),           QString(),       p06("XXXX")};
    }
    if (!s.sex.isEmpty()) {
        facts << Fact{QStringLiteral("sex"), p01("ENTSEX01"), s.sex.toLower(),
                      sexId(s.sex),          QString(),       p06("XXXX")};
    }
    return facts;
}
