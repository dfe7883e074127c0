/*
 * Turns the streamed rows of a database file into the text of an ESAS submission. take sorts each
 * row: rows without a UTC moment or off transect are only counted, fixes feed the bins, and
 * observations whose species has a code go into their bin as an index into a list of pending EO
 * tails. write then resolves the bins' positions, groups positioned bins into samples by UTC date
 * and track key, writes the FI, EC, ES and EP lines, appends all EO lines after them, numbering
 * samples, positions, observations and flock groups in the order met, and checks the file.
 * describe turns the summary into lines for a person.
 */
#include "EsasExporter.h"

#include "EsasBins.h"

#include <QDateTime>
#include <QTextStream>

namespace {

QString number(double value, int decimals)
{
    // Always the given number of decimals, never an exponent.
    return QString::number(value, 'f', decimals);
}

QString dateOf(qint64 utc)
{
    // Date and time are both read in UTC, so a bin starting after local midnight can still bear
    // the previous date.
    return QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).date().toString(Qt::ISODate);
}

QString timeOf(qint64 utc)
{
    return QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).time().toString(QStringLiteral("HH:mm:ss"));
}

// Codes of both behaviour fields found in a lookup, joined as ESAS joins them.
QString codesOf(const QHash<QString, QString>& lookup, const EsasRow& row)
{
    QStringList codes;
    // Both behaviour fields are looked up; an empty or unknown code is skipped and a code met
    // twice is written once.
    for (const QString& behaviour : {row.behaviour, row.secondaryBehaviour}) {
        const QString code = lookup.value(behaviour);
        if (!code.isEmpty() && !codes.contains(code)) {
            codes << code;
        }
    }
    return codes.join('~');
}

// Whole units only: 3725 s gives "1 h 2 min", its seconds dropped, and 125 s gives "2 min 5 s".
QString durationOf(qint64 seconds)
{
    if (seconds >= 3600) {
        return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
    }
    return seconds >= 60 ? QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60)
                         : QStringLiteral("%1 s").arg(seconds);
}

// One ES record: its id, UTC date, transect width and the most observers of its bins.
struct Sample
{
    QString id;
    QString date;
    QString width;
    int observers = 0;
};

} // namespace

// An observation to write once its bin has its position: all of its EO record but the
// position, observation and group ids.
struct EsasExporter::Pending
{
    QString code; // Pelagrin's species code
    qint64 birds = 0;
    QString flock;
    QString tail;  // the fields from "inside the strip" on, tab-separated
    QString label; // the observation for a person: record, date and time
};

EsasExporter::EsasExporter(const EsasCampaign& campaign, const EsasLookups& lookups)
    : m_campaign(campaign), m_lookups(lookups)
{
}

EsasExporter::Pending EsasExporter::pendingOf(const EsasRow& row, const QString& code) const
{
    const QString species = m_lookups.species.value(code);
    // A species value beginning "ERID:" is written with the ERID code list and the text after that
    // five-character prefix, so "ERID:1234" gives 1234.
    const bool aphia = species.startsWith(QLatin1String("ERID:"));
    const bool flying = m_lookups.flying.contains(row.behaviour);
    // The EO fields from inside the strip on, in record order; empty strings hold the columns left
    // blank, a flying bird's distance code is "F", and comments are cut at 300 characters.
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
    // A negative or non-numeric count adds 0 birds to the tallies, though the written count field
    // keeps the row's text.
    return {code, std::max(0, row.count.toInt()), row.flock, fields.join('\t'),
            row.record.isEmpty()
                ? QStringLiteral("no record number (%1 %2)").arg(row.date, row.time)
                : QStringLiteral("record %1 (%2 %3)").arg(row.record, row.date, row.time)};
}

void EsasExporter::take(const EsasRow& row, EsasBins& bins, QList<Pending>& pending,
                        Summary* summary) const
{
    // Without a zone offset the row cannot be placed in UTC order, so it is only counted.
    if (!row.utc) {
        ++summary->withoutZone;
        return;
    }
    if (!row.onTransect) {
        // A sighting outside the strip ("OFF-TX") is off transect while the ship stays on
        // effort; any other row off transect ends the leg it falls in.
        if (!row.isObservation() || row.bin != QLatin1String("OFF-TX")) {
            bins.breakEffort();
        }
        // Only observations are counted as left out; other off-transect rows add nothing.
        summary->offTransect += int(row.isObservation());
        return;
    }
    if (row.isFix()) {
        // A fix without a position is dropped without being counted.
        if (row.hasPosition) {
            bins.addFix(row);
        }
        return;
    }
    // Species codes are matched in upper case, and unmapped ones are tallied under that form.
    const QString code = row.species.toUpper();
    if (!m_lookups.species.contains(code)) {
        Tally& tally = summary->unmapped[code];
        ++tally.records;
        tally.birds += std::max(0, row.count.toInt());
        return;
    }
    // pending.size() before the append is the index the appended entry gets, so these two lines
    // must stay in this order.
    bins.addObservation(row, pending.size());
    pending.append(pendingOf(row, code));
}

StoreValue<QByteArray> EsasExporter::write(const QString& databaseFile, Summary* summary,
                                           const EsasRowReader::Progress& progress) const
{
    *summary = Summary();
    // One factory so a restart gets bins with the same length and gap bound as the first run;
    // binMinutes is turned into seconds.
    const auto freshBins = [this] {
        return EsasBins(qint64(m_campaign.binMinutes) * 60, m_campaign.maxLegSeconds);
    };
    EsasBins bins = freshBins();
    QList<Pending> pending;
    const StoreResult read =
        EsasRowReader(databaseFile)
            .read([&](const EsasRow& row) { take(row, bins, pending, summary); },
                  [&] {
                      // When the reader calls this, everything gathered so far is dropped, so rows
                      // it visits again are not counted twice.
                      bins = freshBins();
                      pending.clear();
                      *summary = Summary();
                  },
                  progress);
    if (!read.ok()) {
        return read;
    }
    // Must run before the bins are read for positions below.
    bins.resolvePositions();
    summary->gaps = bins.gaps();
    summary->gapSeconds = bins.gapSeconds();
    summary->longestGapSeconds = bins.longestGapSeconds();

    // Samples in the order of their first bins; bins without a position are not written.
    QMap<QString, Sample> samples;
    QStringList sampleOrder;
    QString first;
    QString last;
    for (const auto& [key, bin] : bins.bins()) {
        if (!bin.position) {
            for (const qsizetype index : bin.observations) {
                summary->withoutPosition << pending.at(index).label;
            }
            continue;
        }
        const QString date = dateOf(bin.start);
        // One sample per UTC date and track key.
        Sample& sample = samples[date + '|' + bin.trackKey];
        if (sample.id.isEmpty()) {
            // samples[] has already inserted the entry, so the first sample is S1.
            sample = {QStringLiteral("S%1").arg(samples.size()), date, bin.width(), 0};
            sampleOrder << date + '|' + bin.trackKey;
        }
        sample.observers = std::max(sample.observers, bin.observers);
        // ISO dates compare as text in date order, giving the campaign's first and last day.
        first = first.isEmpty() ? date : std::min(first, date);
        last = last.isEmpty() ? date : std::max(last, date);
    }

    const EsasCampaign& c = m_campaign;
    QByteArray file;
    // Each record is one tab-joined line ending in a line feed, appended to the file.
    auto line = [&file](const QStringList& values) {
        file += values.join('\t').toUtf8();
        file += '\n';
    };
    line({"FI", c.dataRightsHolder, c.country});
    line({"EC", c.campaignId, c.dataAccess, first, last, c.notes});
    for (const QString& key : sampleOrder) {
        const Sample& s = samples.value(key);
        // An observer count of 0 is written as an empty field.
        line({"ES", c.campaignId, s.id, s.date, c.platformCode, "30", c.platformSide,
              c.platformHeight, s.width, c.samplingMethod, QString(), c.targetTaxa,
              m_lookups.distanceBins, c.useOfBinoculars,
              s.observers > 0 ? QString::number(s.observers) : QString(), QString()});
    }
    summary->samples = int(sampleOrder.size());

    QHash<QString, QString> groups;
    QByteArray observationLines;
    // Same bins in the same order as above, so each EP names the sample made for its date and
    // track.
    for (const auto& [key, bin] : bins.bins()) {
        if (!bin.position) {
            continue;
        }
        // Position ids run from P1 over positioned bins only.
        const QString positionId = QStringLiteral("P%1").arg(++summary->positions);
        // The width text divided by 1000 matches distanceKm, giving the area covered.
        const double widthKm = bin.width().toDouble() / 1000;
        line({"EP", samples.value(dateOf(bin.start) + '|' + bin.trackKey).id, positionId,
              timeOf(bin.start), number(bin.position->latitude, 6),
              number(bin.position->longitude, 6), number(bin.distanceKm, 3),
              number(bin.distanceKm * widthKm, 3), bin.conditions.beaufort, QString(), QString(),
              QString(), QString(), QString(), QString(),
              c.conditionsOf(bin.conditions.portCondition, bin.conditions.starboardCondition)});
        for (const qsizetype index : bin.observations) {
            const Pending& o = pending.at(index);
            // Group ids G1, G2 and on go to flocks in the order first met over the whole file; an
            // empty flock gets no group and an empty field.
            if (!o.flock.isEmpty() && !groups.contains(o.flock)) {
                groups.insert(o.flock, QStringLiteral("G%1").arg(groups.size() + 1));
            }
            // EO lines are gathered apart and appended after the loop, so every EP line comes
            // before any EO line.
            observationLines +=
                QStringList{"EO", positionId, QStringLiteral("O%1").arg(++summary->observations),
                            groups.value(o.flock), o.tail}
                    .join('\t')
                    .toUtf8();
            observationLines += '\n';
            // Species are tallied here, so bySpecies counts only observations that were written.
            Tally& tally = summary->bySpecies[o.code];
            ++tally.records;
            tally.birds += o.birds;
        }
    }
    file += observationLines;
    observationLines.clear();
    // The finished file is checked as a whole and its problems kept in the summary.
    summary->problems = EsasFileCheck().check(file);
    return file;
}

QString EsasExporter::describe(const Summary& summary, const QString& file)
{
    QString text;
    QTextStream out(&text);
    out << "samples " << summary.samples << ", positions " << summary.positions << ", observations "
        << summary.observations << " -> " << file << "\n";
    // Each code with its birds and records, in code order; an empty code is shown as "(none)".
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
    // Gap durations are shown only when there was a gap.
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
