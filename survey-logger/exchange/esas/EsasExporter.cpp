/*
 * Writes an ESAS exchange file from a survey database. write streams rows in UTC order from
 * UtcRowReader into take, which feeds on-transect fixes and observations with a mapped species
 * into CountIntervals bins and keeps each observation as a Pending under an index. When a bin can
 * no longer change, finish writes its EP record and its observations' EO records to two scratch
 * files and keeps one sample per UTC date and track. A restart from the reader calls Run::reset,
 * which forgets all of it, scratch contents included. assemble then writes the FI, EC and ES lines
 * and the scratch lines through EsasFileCheck; describe renders the Summary.
 */
#include "EsasExporter.h"

#include "exchange/effort/CountIntervals.h"

#include <map>
#include <QDateTime>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextStream>

namespace {

// Fixed decimals: number(52.1, 6) gives "52.100000".
QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Dates and times are taken in UTC, so samples split at UTC midnight rather than at the ship's
// local midnight.
QString dateOf(qint64 utc)
{
    return QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).date().toString(Qt::ISODate);
}

QString timeOf(qint64 utc)
{
    return QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).time().toString(QStringLiteral("HH:mm:ss"));
}

// Codes of both behaviour fields found in a lookup, joined as ESAS joins them.
QString codesOf(const QHash<QString, QString>& lookup, const SurveyRow& row)
{
    // Behaviours absent from the lookup give empty codes and are skipped, and a code shared by
    // both fields is written once: codes "1" and "3" give "1~3", "3" twice gives "3".
    QStringList codes;
    for (const QString& behaviour : {row.behaviour, row.secondaryBehaviour}) {
        const QString code = lookup.value(behaviour);
        if (!code.isEmpty() && !codes.contains(code)) {
            codes << code;
        }
    }
    return codes.join('~');
}

// Drops the smallest unit above a minute: 3725 gives "1 h 2 min", 125 gives "2 min 5 s", 45 gives
// "45 s".
QString durationOf(qint64 seconds)
{
    if (seconds >= 3600) {
        return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
    }
    return seconds >= 60 ? QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60)
                         : QStringLiteral("%1 s").arg(seconds);
}

// Between a scratch line's origin (the row it comes from, for a person) and its record.
constexpr char originSeparator = '\x1f';
// Only this many labels of rows lacking a width are kept for the message; withoutWidthCount keeps
// counting past it.
constexpr int shownWithoutWidth = 10;

QByteArray lineOf(const QStringList& record, const QString& origin)
{
    // assemble splits each scratch line at the first separator, so an origin must not itself
    // contain it.
    return origin.toUtf8() + originSeparator + record.join('\t').toUtf8() + '\n';
}

// A problem of the file told by the row it comes from and the column to fix there.
QString whatToFix(const QString& origin, const QString& problem)
{
    static const QHash<QString, QString> columns{
        {"SpeciesCode", "Species"},
        {"Count", "Count"},
        {"ObservationDistance", "Bin"},
        {"LifeStage", "Age"},
        {"Plumage", "Plumage"},
        {"Sex", "Sex"},
        {"Association", "PrimaryBehavior or SecondaryBehavior"},
        {"Behaviour", "PrimaryBehavior or SecondaryBehavior"},
        {"Notes", "Comments"},
        {"Latitude", "Latitude"},
        {"Longitude", "Longitude"},
        {"WindForce", "Beaufort"},
        {"ObservationConditions", "PortCondition or StarboardCondition"},
        {"TransectWidth", "TxWidth"},
        {"NumberOfObservers", "PortObs or StarboardObs"}};
    // The field is the problem text up to its first space or quote; a problem beginning "Count"
    // gets " (fix its Count)", and an unknown field gets no hint.
    const QString field = problem.section(QRegularExpression(QStringLiteral("[ \"]")), 0, 0);
    const QString column = columns.value(field);
    return origin + QStringLiteral(": ") + problem +
           (column.isEmpty() ? QString() : QStringLiteral(" (fix its %1)").arg(column));
}

} // namespace

// An observation to write once its bin has its position: all of its EO record but the
// position, observation and group ids.
struct EsasExporter::Pending
{
    QString code; // Pelagrin's species code
    // Clamped at zero when taken, so a negative or non-numeric count adds no birds to the tallies.
    qint64 birds = 0;
    QString flock;
    QString tail;  // the fields from "inside the strip" on, tab-separated
    QString label; // the observation for a person: record, date and time
};

// One export while the rows stream in: the bins still open, the observations waiting for
// their bins, the samples, and the position and observation records of the bins already
// finished, written to scratch files in the order the file will hold them.
struct EsasExporter::Run
{
    // One per UTC date and track; its width comes from the first bin that creates it, and
    // observers is the largest count over its bins.
    struct Sample
    {
        QString id;
        QString date;
        QString width;
        int observers = 0;
    };

    // The constructor's reset clears the caller's Summary before any row is read; the scratch
    // files are not yet open, so they are skipped there.
    Run(const EsasCampaign& campaign, Summary* summary) : campaign(campaign), summary(summary)
    {
        reset();
    }

    // Everything forgotten: the rows come again from the first.
    void reset()
    {
        // A bin of binMinutes becomes seconds, e.g. 5 minutes gives 300, with the campaign's gap
        // bound.
        bins = CountIntervals(qint64(campaign.binMinutes) * 60, campaign.maxLegSeconds);
        pending.clear();
        samples.clear();
        sampleOrder.clear();
        groups.clear();
        first.clear();
        last.clear();
        *summary = Summary();
        // Truncated and rewound only when open, so the records of a pass that was restarted are
        // not kept.
        for (QTemporaryFile* file : {&positions, &observations}) {
            if (file->isOpen()) {
                file->resize(0);
                file->seek(0);
            }
        }
    }

    const EsasCampaign& campaign;
    Summary* summary;
    CountIntervals bins{1, 0};
    // nextIndex is not rewound by reset; indexes stay unique because pending is emptied at the
    // same time.
    QHash<qsizetype, Pending> pending; // by the index its bin knows it by
    qsizetype nextIndex = 0;
    using SampleKey = std::pair<QString, TrackKey>; // the UTC date and the track
    std::map<SampleKey, Sample> samples;
    // Samples in the order they were first created, which is also the order of their S numbers and
    // of their ES lines.
    QList<SampleKey> sampleOrder;
    // Group numbers G1, G2, ... go to flocks in the order they first appear in finished bins.
    QHash<QString, QString> groups; // flock id -> G<n>
    QString first;                  // dates of the first and last bins written
    QString last;
    QTemporaryFile positions;
    QTemporaryFile observations;
};

EsasExporter::EsasExporter(const EsasCampaign& campaign, const EsasLookups& lookups)
    : m_campaign(campaign), m_lookups(lookups)
{
}

// A species value beginning "ERID:" is written under the ERID scheme with the rest as its code
// (e.g. "ERID:123" gives "123"); any other value goes under ESAS as it stands. A flying behaviour
// writes "F" in place of the distance-bin code, and comments are cut to 300 characters.
EsasExporter::Pending EsasExporter::pendingOf(const SurveyRow& row, const QString& code) const
{
    const QString species = m_lookups.species.value(code);
    const bool aphia = species.startsWith(QLatin1String("ERID:"));
    const bool flying = m_lookups.flying.contains(row.behaviour);
    const QStringList fields{m_lookups.binsInsideStrip.contains(row.bin) ? "TRUE" : "FALSE",
                             aphia ? "ERID" : "ESAS",
                             aphia ? species.mid(5) : species,
                             row.count,
                             flying ? QStringLiteral("F") : m_lookups.bins.value(row.bin),
                             m_lookups.age.value(row.age),
                             QString(),
                             m_lookups.plumage.value(row.plumage),
                             m_lookups.sex.value(row.sex),
                             QString(),
                             QString(),
                             codesOf(m_lookups.association, row),
                             codesOf(m_lookups.behaviour, row),
                             row.comments.left(300)};
    return {code, std::max(0, row.count.toInt()), row.flock, fields.join('\t'),
            CountIntervals::labelOf(row)};
}

void EsasExporter::take(const SurveyRow& row, Run& run) const
{
    // Without a zone offset the row has no UTC moment, so it is only counted and never binned.
    if (!row.utc) {
        ++run.summary->withoutZone;
        return;
    }
    // Bins that end before this moment are closed and written before the row is handled, so a
    // later row can never reach them.
    run.bins.finishBefore(*row.utc, [&](const CountIntervals::Bin& bin) { finish(bin, run); });
    // Counted for every on-transect row, fixes included; the row is still handled, and write fails
    // after the read when any were found.
    if (row.onTransect && row.width.isEmpty()) {
        if (run.summary->withoutWidth.size() < shownWithoutWidth) {
            run.summary->withoutWidth << CountIntervals::labelOf(row);
        }
        ++run.summary->withoutWidthCount;
    }
    // Off-transect rows are never binned; some of them break the effort so no leg spans them.
    if (!row.onTransect) {
        if (CountIntervals::endsEffort(row)) {
            run.bins.breakEffort();
        }
        run.summary->offTransect += int(row.isObservation());
        return;
    }
    if (row.isFix()) {
        if (row.hasPosition) {
            run.bins.addFix(row);
        }
        return;
    }
    // Upper-cased before the lookup; an unmapped code, empty ones included, is tallied under its
    // own text.
    const QString code = row.species.toUpper();
    if (!m_lookups.species.contains(code)) {
        Tally& tally = run.summary->unmapped[code];
        ++tally.records;
        tally.birds += std::max(0, row.count.toInt());
        return;
    }
    // The same index goes to the bin and to pending, so finish can take this observation back out.
    run.bins.addObservation(row, run.nextIndex);
    run.pending.insert(run.nextIndex++, pendingOf(row, code));
}

// A bin no later row can change: its position and observation records, or, without a
// position, its observations named as left out.
void EsasExporter::finish(const CountIntervals::Bin& bin, Run& run) const
{
    Summary& summary = *run.summary;
    // Without a position the bin's observations are taken out of pending and named as left out; no
    // EP or EO records are written for it.
    if (!bin.position) {
        for (const qsizetype index : bin.observations) {
            summary.withoutPosition << run.pending.take(index).label;
        }
        return;
    }
    const QString date = dateOf(bin.start);
    const Run::SampleKey sampleKey{date, bin.trackKey};
    // Indexing the map inserts the sample, so its size already counts the new one: the first
    // sample is S1.
    Run::Sample& sample = run.samples[sampleKey];
    if (sample.id.isEmpty()) {
        sample = {QStringLiteral("S%1").arg(run.samples.size()), date, bin.width(), 0};
        run.sampleOrder << sampleKey;
    }
    sample.observers = std::max(sample.observers, bin.observers);
    // ISO dates compare correctly as text, so min and max of the strings give the earliest and
    // latest bin dates.
    run.first = run.first.isEmpty() ? date : std::min(run.first, date);
    run.last = run.last.isEmpty() ? date : std::max(run.last, date);

    const QString positionId = QStringLiteral("P%1").arg(++summary.positions);
    // Width in metres to kilometres for the area: a 1.2 km leg 300 m wide gives 0.360.
    const double widthKm = bin.width().toDouble() / 1000;
    const QStringList position{
        "EP",
        sample.id,
        positionId,
        timeOf(bin.start),
        number(bin.position->latitude, 6),
        number(bin.position->longitude, 6),
        number(bin.distanceKm, 3),
        number(bin.distanceKm * widthKm, 3),
        bin.conditions.beaufort,
        QString(),
        QString(),
        QString(),
        QString(),
        QString(),
        QString(),
        m_campaign.conditionsOf(bin.conditions.portCondition, bin.conditions.starboardCondition)};
    run.positions.write(lineOf(position, bin.firstRow));
    for (const qsizetype index : bin.observations) {
        const Pending o = run.pending.take(index);
        if (!o.flock.isEmpty() && !run.groups.contains(o.flock)) {
            run.groups.insert(o.flock, QStringLiteral("G%1").arg(run.groups.size() + 1));
        }
        const QStringList observation{"EO", positionId,
                                      QStringLiteral("O%1").arg(++summary.observations),
                                      run.groups.value(o.flock), o.tail};
        run.observations.write(lineOf(observation, o.label));
        Tally& tally = summary.bySpecies[o.code];
        ++tally.records;
        tally.birds += o.birds;
    }
}

StoreResult EsasExporter::write(const QString& databaseFile, const QString& outFile,
                                Summary* summary, const UtcRowReader::Progress& progress) const
{
    Run run(m_campaign, summary);
    if (!run.positions.open() || !run.observations.open()) {
        return StoreResult::failure(QStringLiteral("cannot make a scratch file: ") +
                                    run.positions.errorString());
    }
    run.reset();
    const StoreResult read =
        UtcRowReader(databaseFile)
            .read([&](const SurveyRow& row) { take(row, run); }, [&] { run.reset(); }, progress);
    if (!read.ok()) {
        return read;
    }
    // Checked only after the whole read; with 12 such rows the message shows ten labels and then
    // ", ...".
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
    // Bins still open after the last row are finished here, before the gap totals are copied into
    // the summary.
    run.bins.finishAll([&](const CountIntervals::Bin& bin) { finish(bin, run); });
    summary->gaps = run.bins.gaps();
    summary->gapSeconds = run.bins.gapSeconds();
    summary->longestGapSeconds = run.bins.longestGapSeconds();
    summary->samples = int(run.sampleOrder.size());
    return assemble(run, outFile);
}

// The file from its heads, the samples and the two scratch files, checked line by line as
// it is written; kept only when it passes.
StoreResult EsasExporter::assemble(Run& run, const QString& outFile) const
{
    const EsasCampaign& c = m_campaign;
    QSaveFile out(outFile);
    if (!out.open(QIODevice::WriteOnly)) {
        return StoreResult::failure(
            QStringLiteral("cannot write %1: %2").arg(outFile, out.errorString()));
    }
    // Each line is checked as it is written; origins, keyed by the same 1-based line count,
    // remembers where each line with a new problem came from so it can be told as a row.
    const EsasFileCheck check;
    EsasFileCheck::Reading reading(check);
    QHash<int, QString> origins; // of the lines with a problem
    int lineNumber = 0;
    auto line = [&](const QByteArray& text, const QString& origin) {
        const qsizetype before = reading.problemCount();
        reading.add(text);
        out.write(text + '\n');
        ++lineNumber;
        if (reading.problemCount() > before) {
            origins.insert(lineNumber, origin);
        }
    };
    const QString campaignFile = QStringLiteral("the campaign file");
    line(QStringList{"FI", c.dataRightsHolder, c.country}.join('\t').toUtf8(), campaignFile);
    line(QStringList{"EC", c.campaignId, c.dataAccess, run.first, run.last, c.notes}
             .join('\t')
             .toUtf8(),
         campaignFile);
    for (const Run::SampleKey& key : run.sampleOrder) {
        const Run::Sample& s = run.samples.at(key);
        line(QStringList{"ES", c.campaignId, s.id, s.date, c.platformCode, "30", c.platformSide,
                         c.platformHeight, s.width, c.samplingMethod, QString(), c.targetTaxa,
                         m_lookups.distanceBins, c.useOfBinoculars,
                         s.observers > 0 ? QString::number(s.observers) : QString(), QString()}
                 .join('\t')
                 .toUtf8(),
             QStringLiteral("the sample of %1 (transect %2, width %3)")
                 .arg(s.date, key.second.transect, s.width));
    }
    // The positions file is read in full before the observations file, so every EP line comes
    // before any EO line.
    for (QTemporaryFile* part : {&run.positions, &run.observations}) {
        part->seek(0);
        while (!part->atEnd()) {
            QByteArray text = part->readLine();
            text.chop(text.endsWith('\n') ? 1 : 0);
            const qsizetype split = text.indexOf(originSeparator);
            // The part before the separator is the origin, the rest the record.
            line(text.mid(split + 1), QString::fromUtf8(text.left(split)));
        }
    }
    run.summary->problems = reading.finish();
    for (EsasFileCheck::Problem& problem : run.summary->problems) {
        // A problem whose line has no recorded origin is told as coming from the campaign file.
        problem.text = whatToFix(origins.value(problem.line, campaignFile), problem.text);
    }
    // With problems the written file is dropped and the earlier file at outFile is left alone; the
    // result is still empty, so the caller must look at summary->problems.
    if (!run.summary->problems.isEmpty()) {
        out.cancelWriting();
        return {};
    }
    if (!out.commit()) {
        return StoreResult::failure(
            QStringLiteral("cannot write %1: %2").arg(outFile, out.errorString()));
    }
    return {};
}

// Tallies are listed in code order, an empty code as "(none)"; gap lengths are shown only when
// there are gaps.
QString EsasExporter::describe(const Summary& summary, const QString& file)
{
    QString text;
    QTextStream out(&text);
    out << "samples " << summary.samples << ", positions " << summary.positions << ", observations "
        << summary.observations << " -> " << file << "\n";
    auto tallies = [&out](const QString& title, const QMap<QString, Tally>& byCode) {
        out << title << ":";
        for (auto it = byCode.begin(); it != byCode.end(); ++it) {
            out << " " << (it.key().isEmpty() ? QStringLiteral("(none)") : it.key()) << " "
                << it.value().birds << " (" << it.value().records << ")";
        }
        out << "\n";
    };
    tallies(QStringLiteral("birds (records) by species"), summary.bySpecies);
    tallies(QStringLiteral("left out, no ESAS code"), summary.unmapped);
    out << "left out: " << summary.offTransect << " observations off transect, "
        << summary.withoutZone << " rows without a zone offset in gps_time\n";
    out << "gaps in the track not counted as effort: " << summary.gaps;
    if (summary.gaps > 0) {
        out << ", " << durationOf(summary.gapSeconds) << " in all, the longest "
            << durationOf(summary.longestGapSeconds);
    }
    out << "\n";
    if (!summary.withoutPosition.isEmpty()) {
        out << "left out, no fix within reach: " << summary.withoutPosition.join(", ") << "\n";
    }
    return text;
}
