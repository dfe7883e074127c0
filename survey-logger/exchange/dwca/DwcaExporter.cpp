/*
 * Streams survey rows from UtcRowReader through take, which counts a row as left out or adds it to
 * the open intervals of CountIntervals. Once a row's moment passes an interval, finish writes that
 * interval's event, measurements and occurrences to the archive writer and widens its cruise's and
 * sample's spans. Legs counted as effort reach DwcaFootprint through the leg sink under the same
 * interval key, so finish can take each interval's line. Run holds all state of one pass and is
 * reset when the reader starts over. After reading, write closes the remaining intervals, writes
 * the cruises and samples whose spans are now complete, and finishes the archive with meta.xml and
 * eml.xml.
 */
#include "DwcaExporter.h"

#include "DwcaArchiveWriter.h"
#include "DwcaEml.h"
#include "DwcaFootprint.h"
#include "DwcaIdentifiers.h"
#include "DwcaMeta.h"
#include "DwcaRows.h"
#include "exchange/effort/CountIntervals.h"
#include "exchange/effort/EffortGapBound.h"

#include <map>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace {

constexpr qint64 secondsPerDay = 86400;
// How many rows without a width the failure message names; any others are only counted.
constexpr int shownWithoutWidth = 10;

// The UTC midnight at or before a moment. The double modulo keeps moments before the epoch right:
// -10 gives -86400, not 0.
qint64 midnightBefore(qint64 utc)
{
    return utc - ((utc % secondsPerDay) + secondsPerDay) % secondsPerDay;
}

QString utcDate(qint64 utc)
{
    return QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).date().toString(Qt::ISODate);
}

// Two texts are joined with " | " between them, or whichever one is not empty is used alone; e.g.
// "A" and "" give "A".
QString joined(const QString& a, const QString& b)
{
    return a.isEmpty() ? b : b.isEmpty() ? a : a + QStringLiteral(" | ") + b;
}

} // namespace

// One export while the rows stream in: the intervals still open with their trips and
// lines, the sightings waiting for them, and the cruises and samples met so far.
struct DwcaExporter::Run
{
    struct Trip
    {
        QString trip;
        QString vessel;
    };
    struct Parent
    {
        QString parentId; // samples: the cruise's
        QString name;     // cruise: the trip; sample: the transect
        QString detail;   // cruise: the vessel; sample: the width
        DwcaRows::Span span;
    };

    // The constructor calls reset so that the bins, the footprint and the leg sink are set up
    // before the first row arrives.
    Run(const Options& options, Summary* summary) : options(options), summary(summary) { reset(); }

    // This runs at the start and again whenever the reader starts over. Everything of the pass so
    // far is dropped, including the summary, except the plan's species without a scientific name.
    // The leg sink holds this Run's address, so a Run must not be moved once it is set up.
    void reset()
    {
        bins = CountIntervals(options.binSeconds, options.gapSeconds);
        footprint = DwcaFootprint(options.binSeconds);
        // Every leg CountIntervals counts as effort is cut into the footprint's intervals; the
        // fourth argument is not used.
        bins.setLegSink([this](const CountIntervals::Fix& from, const CountIntervals::Fix& to,
                               const TrackKey& trackKey,
                               double) { footprint.addLeg(from, to, trackKey); });
        pending.clear();
        trips.clear();
        lastKey.reset();
        cruises.clear();
        samples.clear();
        idSecond = -1;
        idsOfSecond.clear();
        const QList<DwcaPlan::Unknown> unknown = summary->unknown;
        *summary = Summary();
        summary->unknown = unknown;
        writer.restart();
    }

    // The trip of the interval a row falls in: that of the first row in it.
    void noteTrip(const SurveyRow& row)
    {
        // This is the interval key as CountIntervals and the footprint form it: the bin start
        // counted from UTC midnight, plus the track. E.g. with 300-second bins, 00:07:30 falls in
        // the bin starting at 00:05:00.
        const qint64 midnight = midnightBefore(*row.utc);
        const CountIntervals::Key key{midnight + (*row.utc - midnight) / options.binSeconds *
                                                     options.binSeconds,
                                      row.trackKey()};
        // Rows of one interval usually come together, so the last key saves a map lookup.
        // try_emplace keeps the trip of the interval's first row.
        if (lastKey && *lastKey == key) {
            return;
        }
        lastKey = key;
        trips.try_emplace(key, Trip{row.trip, row.vessel});
    }

    // An occurrenceID once in the archive: a second sighting of the same moment and record
    // (two without a record number in one second) gets "-2", "-3", ... in the order read.
    QString uniqueId(const QString& id, qint64 utc)
    {
        // Only the ids of one second are remembered; a row of another second clears them, so
        // memory stays small.
        if (utc != idSecond) {
            idSecond = utc;
            idsOfSecond.clear();
        }
        QString unique = id;
        // E.g. the third equal id in one second tries id, then id-2, and takes id-3.
        for (int n = 2; idsOfSecond.contains(unique); ++n) {
            unique = id + QStringLiteral("-%1").arg(n);
        }
        idsOfSecond.insert(unique);
        return unique;
    }

    const Options& options;
    Summary* summary;
    DwcaArchiveWriter writer;
    // reset replaces both of these with the options' bin and gap lengths.
    CountIntervals bins{1, 0};
    DwcaFootprint footprint{1};
    // These sightings wait for their interval to finish, keyed by the index handed to
    // CountIntervals with the observation. finish takes each one out, so only the sightings of
    // open intervals are held.
    QHash<qsizetype, DwcaRows::Sighting> pending; // by the index its interval knows it by
    qsizetype nextIndex = 0;
    // The trip of each open interval; finish erases its entry.
    std::map<CountIntervals::Key, Trip> trips;
    std::optional<CountIntervals::Key> lastKey;
    // Cruises and samples are kept until writeParents, because each finished interval can still
    // widen their spans.
    std::map<QString, Parent> cruises; // by id
    std::map<QString, Parent> samples;
    qint64 idSecond = -1;
    QSet<QString> idsOfSecond;
};

DwcaExporter::DwcaExporter(const DwcaLookups& lookups, const Options& options)
    : m_lookups(lookups), m_options(options)
{
}

// EffortGapBound reports its own error. binMinutes defaults to 5 when it is absent or not an
// integer, giving 300 seconds. The options change only when both values are valid.
bool DwcaExporter::effortOfCampaign(const QByteArray& json, Options* options, QString* error)
{
    const std::optional<int> gap = EffortGapBound::ofCampaignJson(json, error);
    if (!gap) {
        return false;
    }
    const int minutes = QJsonDocument::fromJson(json).object().value("binMinutes").toInt(5);
    if (minutes < 1 || minutes > 60) {
        *error = QStringLiteral("binMinutes must be 1 to 60");
        return false;
    }
    options->binSeconds = qint64(minutes) * 60;
    options->gapSeconds = *gap;
    return true;
}

QString DwcaExporter::fileNameOf(const QString& trip, const QString& from, const QString& to)
{
    QString name = QStringLiteral("%1_%2_%3.dwca.zip")
                       .arg(trip.isEmpty() ? QStringLiteral("survey") : trip, from, to);
    // Every character other than an ASCII letter, a digit, ".", "_" or "-" becomes "-"; e.g. trip
    // "North Sea/1" gives "North-Sea-1_...".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("-"));
    return name;
}

void DwcaExporter::take(const SurveyRow& row, Run& run) const
{
    Summary& summary = *run.summary;
    // A row without a UTC moment is counted and dropped before it can close any interval.
    if (!row.utc) {
        ++summary.withoutZone;
        return;
    }
    // Intervals that end before this moment can no longer change, so they are finished before the
    // row is added.
    run.bins.finishBefore(*row.utc, [&](const CountIntervals::Bin& bin) { finish(bin, run); });
    if (!row.onTransect) {
        // A row off transect that ends effort breaks the effort, so that no counted leg spans the
        // break.
        if (CountIntervals::endsEffort(row)) {
            run.bins.breakEffort();
        }
        // Only observations are counted as off effort; fixes off transect add nothing.
        summary.offEffort += int(row.isObservation());
        return;
    }
    // A missing width is counted, but the row still goes on; write fails after reading if any were
    // counted, naming only the first ten.
    if (row.width.isEmpty()) {
        if (summary.withoutWidth.size() < shownWithoutWidth) {
            summary.withoutWidth << CountIntervals::labelOf(row);
        }
        ++summary.withoutWidthCount;
    }
    if (row.isFix()) {
        // A fix without a position is dropped without being counted.
        if (row.hasPosition) {
            run.noteTrip(row);
            run.bins.addFix(row);
        }
        return;
    }
    const QString code = row.species.toUpper();
    const std::optional<DwcaLookups::Taxon> taxon = m_lookups.taxonOf(code);
    if (!taxon) {
        return; // named by the plan and the summary
    }
    // A sighting without a position of its own is named and dropped, and it never enters an
    // interval.
    if (!row.hasPosition) {
        summary.withoutPosition << CountIntervals::labelOf(row);
        return;
    }
    DwcaRows::Sighting s;
    s.occurrenceId = run.uniqueId(
        DwcaIdentifiers::occurrence(m_options.station, *row.utc, row.record), *row.utc);
    s.record = row.record;
    // The occurrence takes the row's own stamp where it has one, while its id is always built from
    // the row's UTC moment.
    s.utc = row.stampUtc.value_or(*row.utc);
    s.latitude = row.latitude;
    s.longitude = row.longitude;
    s.taxon = *taxon;
    s.code = code;
    s.count = row.count;
    s.sex = row.sex;
    s.age = row.age;
    s.behaviour = joined(row.behaviour, row.secondaryBehaviour);
    s.comments = row.comments;
    s.observers = joined(row.portObserver, row.starboardObserver);
    s.distance = m_lookups.distanceOf(row.bin, row.behaviour);
    s.insideStrip = m_lookups.insideStrip(row.bin);
    s.label = CountIntervals::labelOf(row);
    // The trip is noted before the observation is added, so the interval's key already has its
    // trip. nextIndex links the bin's observation to its entry in pending.
    run.noteTrip(row);
    run.bins.addObservation(row, run.nextIndex);
    run.pending.insert(run.nextIndex++, std::move(s));
}

// An interval no later row can change: its event, its measurements and its sightings; or,
// without a position, its sightings named as left out.
void DwcaExporter::finish(const CountIntervals::Bin& bin, Run& run) const
{
    Summary& summary = *run.summary;
    // This is the same key that noteTrip and the footprint used for this interval.
    const CountIntervals::Key key{bin.start, bin.trackKey};
    // Taking the line and erasing the trip let go of this interval's state. An interval with no
    // noted trip gets an empty trip and vessel.
    const QList<TrackLines::Part> line = run.footprint.take(key);
    const auto tripFound = run.trips.find(key);
    const Run::Trip trip = tripFound != run.trips.end() ? tripFound->second : Run::Trip();
    if (tripFound != run.trips.end()) {
        run.trips.erase(tripFound);
    }
    // Forgetting the last key makes a later row with this key note its trip again instead of being
    // skipped.
    if (run.lastKey && *run.lastKey == key) {
        run.lastKey.reset();
    }
    // Without a position the interval writes no event. Its sightings are still taken out of
    // pending and named as left out.
    if (!bin.position) {
        for (const qsizetype index : bin.observations) {
            summary.withoutPosition << run.pending.take(index).label;
        }
        return;
    }
    const QString cruiseId = DwcaIdentifiers::cruise(m_options.station, trip.trip);
    Run::Parent& cruise = run.cruises[cruiseId];
    // A span.last of 0 marks an entry that operator[] has just made, so the first interval sets
    // its name, vessel and span. Trips with the same name share a cruise id.
    if (cruise.span.last == 0) {
        cruise = {QString(), trip.trip, trip.vessel, {bin.start, bin.end}};
    }
    cruise.span.last = std::max(cruise.span.last, bin.end);
    // There is one sample per cruise, transect, width and UTC date of the bin's start.
    const QString sampleId = DwcaIdentifiers::sample(cruiseId, bin.trackKey.transect, bin.width(),
                                                     midnightBefore(bin.start));
    Run::Parent& sample = run.samples[sampleId];
    if (sample.span.last == 0) {
        sample = {cruiseId, bin.trackKey.transect, bin.width(), {bin.start, bin.end}};
    }
    sample.span.last = std::max(sample.span.last, bin.end);
    const QString date = utcDate(bin.start);
    // yyyy-MM-dd texts sort like the dates they hold, so min and max of the strings give the first
    // and last dates. lastDate starts empty and loses to any date.
    summary.firstDate = summary.firstDate.isEmpty() ? date : std::min(summary.firstDate, date);
    summary.lastDate = std::max(summary.lastDate, date);

    const QString intervalId = DwcaIdentifiers::interval(sampleId, bin.start);
    // The footprint is empty when no leg was counted in the interval.
    run.writer.add(DwcaArchiveWriter::Event,
                   DwcaRows::intervalEvent(intervalId, sampleId, bin, DwcaFootprint::wktOf(line)));
    ++summary.intervals;
    // The interval's facts carry no occurrence id.
    for (const DwcaRows::Fact& fact : DwcaRows::intervalFacts(bin)) {
        run.writer.add(DwcaArchiveWriter::Measurement,
                       DwcaRows::measurement(intervalId, QString(), fact));
    }
    for (const qsizetype index : bin.observations) {
        // Each sighting leaves pending here, and its measurements carry both the interval id and
        // the occurrence id.
        const DwcaRows::Sighting s = run.pending.take(index);
        run.writer.add(DwcaArchiveWriter::Occurrence, DwcaRows::occurrence(intervalId, s));
        for (const DwcaRows::Fact& fact : DwcaRows::occurrenceFacts(s)) {
            run.writer.add(DwcaArchiveWriter::Measurement,
                           DwcaRows::measurement(intervalId, s.occurrenceId, fact));
        }
        // Tallies are keyed by the upper-cased code.
        Tally& tally = summary.bySpecies[s.code];
        ++tally.records;
        tally.birds += DwcaRows::birdsOf(s.count);
        ++summary.occurrences;
    }
}

// The cruises and samples, once every interval has told its span.
void DwcaExporter::writeParents(Run& run) const
{
    // std::map gives the cruises and samples in id order. They follow all the intervals in the
    // event rows, because only now are their spans complete.
    for (const auto& [id, cruise] : run.cruises) {
        run.writer.add(DwcaArchiveWriter::Event,
                       DwcaRows::cruiseEvent(id, cruise.name, cruise.detail, cruise.span));
    }
    for (const auto& [id, sample] : run.samples) {
        run.writer.add(DwcaArchiveWriter::Event,
                       DwcaRows::sampleEvent(id, sample.parentId, sample.name, sample.detail,
                                             m_lookups.distanceBins(), sample.span));
        for (const DwcaRows::Fact& fact :
             DwcaRows::sampleFacts(sample.detail, m_lookups.distanceBins())) {
            run.writer.add(DwcaArchiveWriter::Measurement,
                           DwcaRows::measurement(id, QString(), fact));
        }
    }
    // The counts are set only after every interval has been finished.
    run.summary->cruises = int(run.cruises.size());
    run.summary->samples = int(run.samples.size());
}

StoreResult DwcaExporter::write(const QString& databaseFile, const QString& outFile,
                                Summary* summary, const UtcRowReader::Progress& progress) const
{
    *summary = Summary();
    // The description is checked before the plan is read or the writer opened.
    const QString problem = m_options.description.problem();
    if (!problem.isEmpty()) {
        return StoreResult::failure(QStringLiteral("the data set description is incomplete: ") +
                                    problem);
    }
    DwcaPlan plan;
    const StoreResult planned = DwcaPlan::read(databaseFile, m_options.dates, m_lookups, &plan);
    if (!planned.ok()) {
        return planned;
    }
    summary->unknown = plan.unknown;
    // A refusal returns a successful default result with refused set, and nothing is written.
    if (!plan.unknown.isEmpty() && !m_options.skipUnknown) {
        summary->refused = true;
        return {};
    }
    Run run(m_options, summary);
    const StoreResult opened = run.writer.open();
    if (!opened.ok()) {
        return opened;
    }
    // The reader's second callback starts the pass over, dropping everything taken so far.
    const StoreResult read = UtcRowReader(databaseFile)
                                 .read([&](const SurveyRow& row) { take(row, run); },
                                       [&] { run.reset(); }, progress, m_options.dates);
    if (!read.ok()) {
        return read;
    }
    // This check runs after reading and before any remaining interval is finished. E.g. 12 rows
    // without a width with 10 names shown end the list with ", ...".
    if (summary->withoutWidthCount > 0) {
        return StoreResult::failure(
            QStringLiteral("%1 row(s) on transect have no transect width (TxWidth): %2%3; set "
                           "it in the review grid and export again")
                .arg(summary->withoutWidthCount)
                .arg(summary->withoutWidth.join(QStringLiteral(", ")),
                     summary->withoutWidthCount > summary->withoutWidth.size()
                         ? QStringLiteral(", ...")
                         : QString()));
    }
    // These are the intervals still open after the last row.
    run.bins.finishAll([&](const CountIntervals::Bin& bin) { finish(bin, run); });
    summary->gaps = run.bins.gaps();
    summary->gapSeconds = run.bins.gapSeconds();
    writeParents(run);
    // Measurements are counted after writeParents, so the sample facts are included.
    summary->measurements = int(run.writer.rows(DwcaArchiveWriter::Measurement));
    // An empty firstDate gives an invalid QDate, which leaves the coverage out of eml.xml.
    const DwcaEml::Coverage coverage{QDate::fromString(summary->firstDate, Qt::ISODate),
                                     QDate::fromString(summary->lastDate, Qt::ISODate)};
    // The package id uses the plan's trip and dates, not the time of the export.
    const QString packageId =
        DwcaIdentifiers::join({m_options.station, plan.trip, plan.firstDate, plan.lastDate});
    return run.writer.finish(
        outFile, DwcaMeta::xml(),
        DwcaEml::xml(m_options.description, packageId, m_options.published, coverage));
}

QString DwcaExporter::describe(const Summary& summary, const QString& file)
{
    QString text;
    QTextStream out(&text);
    out << "cruises " << summary.cruises << ", samples " << summary.samples << ", intervals "
        << summary.intervals << ", occurrences " << summary.occurrences << ", measurements "
        << summary.measurements << " -> " << file << "\n";
    out << "birds (records) by species:";
    // QMap iterates by code, so the species are listed in code order.
    for (auto it = summary.bySpecies.begin(); it != summary.bySpecies.end(); ++it) {
        out << " " << it.key() << " " << it.value().birds << " (" << it.value().records << ")";
    }
    out << "\n";
    if (!summary.unknown.isEmpty()) {
        out << "left out, no scientific name: " << DwcaPlan::describe(summary.unknown) << "\n";
    }
    out << "left out: " << summary.offEffort << " sightings off effort, " << summary.withoutZone
        << " rows without a zone offset in gps_time\n";
    out << "gaps in the track not counted as effort: " << summary.gaps << "\n";
    if (!summary.withoutPosition.isEmpty()) {
        out << "left out, no position: " << summary.withoutPosition.join(", ") << "\n";
    }
    return text;
}
