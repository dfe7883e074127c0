/*
 * Writes a distance-sampling table from an observations database. It first checks that the file
 * has an observations table, then reads rows in UTC order. On-transect fixes go to CountIntervals,
 * whose legs feed DistanceSamples, while chosen sightings wait in a list. After reading, each
 * sighting is placed in the sample whose leg covers its track and time. Samples are written in
 * order, one line per sighting, or one line for a sample without any. QSaveFile replaces the
 * target only on commit. Everything left out is counted in the Summary, and describe turns it into
 * text.
 */
#include "DistanceExporter.h"

#include "DistanceSamples.h"
#include "DistanceTable.h"
#include "exchange/effort/CountIntervals.h"
#include "exchange/effort/ReadOnlyDatabase.h"
#include "store/SqliteStatement.h"

#include <cmath>
#include <memory>
#include <QSaveFile>
#include <QTextStream>

namespace {

// This caps only the labels listed. The count of sightings outside every leg still covers all of
// them.
constexpr int shownOutside = 20;

// A keyed number: finite, at least 0; none otherwise.
std::optional<double> keyedNumber(const QString& text, bool allowNegative = false)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || (!allowNegative && value < 0)) {
        return std::nullopt;
    }
    return value;
}

QString metres(double value)
{
    return DistanceTable::numberOf(value, 1);
}

} // namespace

// A sighting waiting for the samples: what its row of the table takes.
struct PendingSighting
{
    TrackKey trackKey;
    qint64 utc = 0;
    QString label;
    QStringList fields; // distance to flying, in the table's columns, object left empty
    qint64 size = 0;
    bool withoutDistance = false;
};

struct DistanceExporter::Run
{
    // The constructor calls reset, so a fresh run and a restarted one start from the same state.
    Run(const Options& options, Summary* summary) : options(options), summary(summary) { reset(); }

    // Everything forgotten: the rows come again from the first.
    void reset()
    {
        // The leg sink captures this, so the legs reach the samples of this Run along with the
        // trip and Beaufort of the last fix.
        bins = std::make_unique<CountIntervals>(options.maxLegSeconds, options.maxLegSeconds);
        samples = std::make_unique<DistanceSamples>(options.maxLegSeconds);
        bins->setLegSink([this](const CountIntervals::Fix& from, const CountIntervals::Fix& to,
                                const TrackKey& trackKey, double km) {
            samples->addLeg(from, to, trackKey, km, lastFixTrip, lastFixBeaufort);
        });
        sightings.clear();
        lastFixTrip.clear();
        lastFixBeaufort.clear();
        *summary = Summary();
    }

    bool chosen(const SurveyRow& row) const
    {
        // An empty species set chooses every species. Row species are compared upper-cased.
        return options.species.isEmpty() || options.species.contains(row.species.toUpper());
    }

    const Options& options;
    Summary* summary;
    std::unique_ptr<CountIntervals> bins;
    std::unique_ptr<DistanceSamples> samples;
    QList<PendingSighting> sightings; // in time order
    QString lastFixTrip;              // of the last fix given to the bins
    QString lastFixBeaufort;
};

DistanceExporter::DistanceExporter(Options options) : m_options(std::move(options)) {}

namespace {

// The columns distance to flying of a sighting's row.
PendingSighting pendingOf(const SurveyRow& row, const DistanceExporter::Options& options)
{
    PendingSighting s;
    s.trackKey = row.trackKey();
    s.utc = *row.utc;
    s.label = CountIntervals::labelOf(row);
    QString distance;
    QString begin;
    QString end;
    // For example, a keyed 200 m at 30 degrees gives 200 * 0.5 = 100 m from the track line.
    if (const std::optional<double> keyed = keyedNumber(row.distance)) {
        // A distance keyed with its angle from the bow is measured to the animals; the
        // analysis takes the distance from the track line.
        const std::optional<double> angle = keyedNumber(row.angle, true);
        distance = metres(angle ? *keyed * std::abs(std::sin(*angle * M_PI / 180)) : *keyed);
    } else if (const std::optional<DistanceBands::Band> band = options.bands.of(row.bin)) {
        begin = metres(band->begin);
        if (band->end) {
            end = metres(*band->end);
            distance = metres((band->begin + *band->end) / 2);
        }
    }
    s.withoutDistance = distance.isEmpty();
    bool counted = false;
    // A negative count adds 0 individuals. An unreadable count leaves the count field empty and
    // adds 0.
    s.size = std::max<qint64>(0, row.count.toLongLong(&counted));
    // These eight fields follow the four lead columns of the table. The object field is filled in
    // when the row is written.
    s.fields = QStringList{distance,
                           counted ? QString::number(row.count.toLongLong()) : QString(),
                           QString(),
                           begin,
                           end,
                           row.species.toUpper(),
                           row.beaufort,
                           options.flying.contains(row.behaviour) ? QStringLiteral("TRUE")
                                                                  : QStringLiteral("FALSE")};
    return s;
}

} // namespace

StoreValue<QSet<QString>> DistanceExporter::speciesOf(const QString& databaseFile)
{
    const ReadOnlyDatabase database(databaseFile);
    const QString notOurs = QStringLiteral("%1 is not a Pelagrin database").arg(databaseFile);
    if (!database.ok()) {
        return StoreResult::failure(QStringLiteral("cannot open ") + databaseFile);
    }
    SqliteStatement table(database.handle(),
                          QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                         "AND name = 'observations'"));
    // A query that cannot run or returns no row is reported as a foreign file, with SQLite's
    // error.
    if (!table.ok() || !table.next()) {
        return StoreResult::failure(notOurs + QStringLiteral(" (") + table.error() +
                                    QStringLiteral(")"));
    }
    if (table.integer(0) == 0) {
        return StoreResult::failure(notOurs + QStringLiteral(" (it has no observations table)"));
    }
    SqliteStatement codes(database.handle(),
                          QStringLiteral("SELECT DISTINCT upper(trim(species)) FROM observations "
                                         "WHERE type = 'USER' AND species IS NOT NULL"));
    if (!codes.ok()) {
        return StoreResult::failure(notOurs + QStringLiteral(" (") + codes.error() +
                                    QStringLiteral(")"));
    }
    QSet<QString> species;
    while (codes.next()) {
        species.insert(QString::fromUtf8(codes.utf8(0)));
    }
    // next() also stops on an error, so the error text tells a failed read from the end of the
    // rows.
    if (!codes.error().isEmpty()) {
        return StoreResult::failure(QStringLiteral("cannot read ") + databaseFile +
                                    QStringLiteral(": ") + codes.error());
    }
    return species;
}

StoreResult DistanceExporter::write(const QString& databaseFile, const QString& outFile,
                                    Summary* summary, const UtcRowReader::Progress& progress) const
{
    // A file that is not ours is told as such, not as a failed query.
    const StoreValue<QSet<QString>> ours = speciesOf(databaseFile);
    if (!ours.ok()) {
        return ours.result();
    }
    Run run(m_options, summary);
    const UtcRowReader::Dates& dates = m_options.dates;
    const auto visit = [&run, &dates](const SurveyRow& row) {
        if (!row.utc) {
            ++run.summary->withoutZone;
            return;
        }
        // Rows outside the chosen dates are skipped before they touch the bins, so they add
        // neither effort nor sightings.
        if ((!dates.from.isEmpty() && row.date < dates.from) ||
            (!dates.to.isEmpty() && row.date > dates.to)) {
            return;
        }
        // The bins before this row's time are closed, and their output is dropped. Only the legs
        // passed to the samples are used.
        run.bins->finishBefore(*row.utc, [](const CountIntervals::Bin&) {});
        if (CountIntervals::endsEffort(row)) {
            run.bins->breakEffort();
            // Only a chosen observation that ends effort is counted as off effort.
            run.summary->offEffort += int(row.isObservation() && run.chosen(row));
            return;
        }
        if (row.isFix()) {
            if (row.onTransect && row.hasPosition) {
                run.bins->addFix(row); // a leg from the last fix reaches the samples
                // These are set after addFix, so the leg that addFix passes on carries the trip
                // and Beaufort of the fix it starts from.
                run.lastFixTrip = row.trip;
                run.lastFixBeaufort = row.beaufort;
            }
            return;
        }
        if (!run.chosen(row)) {
            return;
        }
        if (!row.hasPosition) {
            ++run.summary->withoutPosition;
            return;
        }
        run.sightings.append(pendingOf(row, run.options));
    };
    // The second callback forgets everything when the reader starts over, so rows read again are
    // not counted twice.
    const StoreResult read = UtcRowReader(databaseFile)
                                 .read(
                                     visit, [&run] { run.reset(); }, progress);
    if (!read.ok()) {
        return read;
    }
    // Finishing the bins and then the samples flushes the last open leg and sample.
    run.bins->finishAll([](const CountIntervals::Bin&) {});
    run.samples->finish();

    // The sightings of each sample, in time order.
    const QList<DistanceSamples::Sample>& samples = run.samples->samples();
    // Each list holds indices into sightings. Sightings were appended in time order, so each list
    // is in time order too.
    QList<QList<qsizetype>> bySample(samples.size());
    for (qsizetype i = 0; i < run.sightings.size(); ++i) {
        const PendingSighting& s = run.sightings.at(i);
        const qsizetype sample = run.samples->sampleAt(s.trackKey, s.utc);
        // A negative sample means no effort leg covers the sighting's track and time.
        if (sample < 0) {
            if (summary->outsideLegsShown.size() < shownOutside) {
                summary->outsideLegsShown << s.label;
            }
            ++summary->outsideLegs;
        } else {
            bySample[sample].append(i);
        }
    }

    QSaveFile out(outFile);
    if (!out.open(QIODevice::WriteOnly)) {
        return StoreResult::failure(
            QStringLiteral("cannot write %1: %2").arg(outFile, out.errorString()));
    }
    out.write(DistanceTable::lineOf(DistanceTable::header()));
    const std::optional<SurveyArea>& area = m_options.area;
    // When an area is given, its name replaces the trip in the first column, and its size is
    // written with three decimals.
    const QString areaText = area ? DistanceTable::numberOf(area->squareKm, 3) : QString();
    qint64 object = 0;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const DistanceSamples::Sample& sample = samples.at(i);
        const QStringList lead{area ? area->name : sample.trip, areaText, sample.label,
                               DistanceTable::numberOf(sample.km, 6)};
        summary->effortKm += sample.km;
        if (bySample.at(i).isEmpty()) {
            QStringList fields = lead;
            // A sample with no sighting still gets one line, with its own Beaufort in the
            // sightings' Beaufort column.
            fields << QString() << QString() << QString() << QString() << QString() << QString()
                   << sample.beaufort << QString();
            out.write(DistanceTable::lineOf(fields));
            ++summary->samplesWithout;
            continue;
        }
        for (const qsizetype index : bySample.at(i)) {
            const PendingSighting& s = run.sightings.at(index);
            QStringList fields = lead + s.fields;
            // Objects are numbered from 1 across the whole file, in the order they are written.
            fields[DistanceTable::Object] = QString::number(++object);
            out.write(DistanceTable::lineOf(fields));
            ++summary->sightings;
            summary->individuals += s.size;
            summary->withoutDistance += int(s.withoutDistance);
        }
    }
    summary->samples = int(samples.size());
    // Nothing replaces outFile until commit succeeds, so a failed write leaves any earlier file in
    // place.
    if (!out.commit()) {
        return StoreResult::failure(
            QStringLiteral("cannot write %1: %2").arg(outFile, out.errorString()));
    }
    return {};
}

QString DistanceExporter::describe(const Summary& summary, const QString& file)
{
    QString text;
    QTextStream out(&text);
    out << "samples " << summary.samples << " (" << DistanceTable::numberOf(summary.effortKm, 3)
        << " km on effort, " << summary.samplesWithout << " without a sighting), sightings "
        << summary.sightings << " (" << summary.individuals << " individuals) -> " << file << "\n";
    if (summary.withoutDistance > 0) {
        out << "sightings without a distance or a closed band (distance empty): "
            << summary.withoutDistance << "\n";
    }
    out << "left out: " << summary.offEffort << " sightings off effort, " << summary.withoutPosition
        << " without a position, " << summary.outsideLegs << " outside every effort leg, "
        << summary.withoutZone << " rows without a zone offset in gps_time\n";
    // The listed labels are followed by ", ..." when more sightings fell outside than were listed.
    if (summary.outsideLegs > 0) {
        out << "outside every effort leg: " << summary.outsideLegsShown.join(QStringLiteral(", "))
            << (summary.outsideLegs > summary.outsideLegsShown.size() ? QStringLiteral(", ...")
                                                                      : QString())
            << "\n";
    }
    return text;
}
