/*
 * Exports a survey database to a GIS file of up to four layers: observation points (waypoints in
 * GPX), sightings placed at the animal, track lines and effort lines. The database is read twice.
 * First UtcRowReader builds the track lines, the ship's course and the effort legs from the fixes.
 * Then a query over user observations writes them as points and uses the course at their time to
 * place each animal. Layers are made one after another just before their features, and progress
 * covers both passes as one range of twice the row count.
 */
#include "GisExporter.h"

#include "exchange/effort/CountIntervals.h"
#include "exchange/effort/EffortLegs.h"
#include "exchange/effort/Geodesy.h"
#include "exchange/effort/ReadOnlyDatabase.h"
#include "exchange/effort/ShipCourse.h"
#include "exchange/effort/StoredFixColumns.h"
#include "exchange/effort/TrackLines.h"
#include "exchange/effort/UtcRowReader.h"
#include "GisFields.h"
#include "GisWriter.h"
#include "store/SqliteStatement.h"

#include <memory>
#include <QDateTime>

namespace {

// At most this many left-out rows are described in the summary, while leftOutCount still counts
// all of them.
constexpr int shownLeftOut = 20;
// Observations read between two progress reports.
constexpr int progressEvery = 4096;

// Indexes both run.layers and summary->layers; write appends their four entries in this order.
enum LayerIndex
{
    Observations,
    Sightings,
    Track,
    Effort,
};

QList<GisWriter::Field> trackFields(bool gpx)
{
    // GPX tracks carry only a name. The other formats take nine columns, which writeTrack fills in
    // the same order.
    if (gpx) {
        return {{QStringLiteral("name"), GisWriter::FieldType::Text}};
    }
    return {{QStringLiteral("date"), GisWriter::FieldType::Date},
            {QStringLiteral("transect"), GisWriter::FieldType::Text},
            {QStringLiteral("on_off_transect"), GisWriter::FieldType::Text},
            {QStringLiteral("fixes"), GisWriter::FieldType::Integer},
            {QStringLiteral("start_utc"), GisWriter::FieldType::Timestamp},
            {QStringLiteral("end_utc"), GisWriter::FieldType::Timestamp},
            {QStringLiteral("min_sat"), GisWriter::FieldType::Integer},
            {QStringLiteral("max_hdop"), GisWriter::FieldType::Real},
            {QStringLiteral("max_age_s"), GisWriter::FieldType::Integer}};
}

// The worst quality of a line's fixes: fewest satellites, highest HDOP, oldest fix at the
// stamp; empty where no fix of the line reported it.
QList<QVariant> worstQualityOf(const TrackLines::Line& line)
{
    // Negative values mean not reported. A fix's satellites below zero are ignored, and HDOP and
    // age are maximised from -1, so a line whose fixes never report them keeps -1.
    int fewest = -1;
    double highest = -1;
    qint64 oldest = -1;
    for (const TrackLines::Part& part : line.parts) {
        for (const TrackLines::Vertex& fix : part) {
            if (fix.satellites >= 0 && (fewest < 0 || fix.satellites < fewest)) {
                fewest = fix.satellites;
            }
            highest = qMax(highest, fix.hdop);
            oldest = qMax(oldest, fix.fixAge);
        }
    }
    // HDOP is shown only above zero, so a line whose fixes all report 0 gets an empty max_hdop.
    return {fewest >= 0 ? QVariant(fewest) : QVariant(),
            highest > 0 ? QVariant(highest) : QVariant(),
            oldest >= 0 ? QVariant(oldest) : QVariant()};
}

QList<GisWriter::Field> effortFields()
{
    return {{QStringLiteral("transect"), GisWriter::FieldType::Text},
            {QStringLiteral("tx_width"), GisWriter::FieldType::Text},
            {QStringLiteral("length_km"), GisWriter::FieldType::Real},
            {QStringLiteral("start_utc"), GisWriter::FieldType::Timestamp},
            {QStringLiteral("end_utc"), GisWriter::FieldType::Timestamp}};
}

QList<GisWriter::Field> waypointFields()
{
    return {{QStringLiteral("name"), GisWriter::FieldType::Text},
            {QStringLiteral("desc"), GisWriter::FieldType::Text},
            {QStringLiteral("time"), GisWriter::FieldType::Timestamp}};
}

QDateTime utcMoment(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

TrackLines::Vertex vertexOf(const CountIntervals::Fix& fix)
{
    // Only time and position are taken; the quality fields keep their defaults.
    return {fix.utc, fix.latitude, fix.longitude};
}

// The first entries of a list for a person, with how many more there are.
QString shownList(const QStringList& entries)
{
    // Example: 25 entries show the first 20, followed by " and 5 more".
    constexpr qsizetype shown = 20;
    const QString first = entries.mid(0, shown).join(QStringLiteral(", "));
    return entries.size() > shown
               ? first + QStringLiteral(" and %1 more").arg(entries.size() - shown)
               : first;
}

} // namespace

// State shared by one export's passes: the layer ids, the builders the first pass fills and the
// second reads, and the summary being filled.
struct GisExporter::Run
{
    Summary* summary = nullptr;
    GisWriter* writer = nullptr;
    QList<int> layers; // by LayerIndex; -1: not in this format
    std::unique_ptr<CountIntervals> bins;
    std::unique_ptr<TrackLines> track;
    std::unique_ptr<ShipCourse> course;
    EffortLegs effort;
    // The animals' positions and their values, written after the observations.
    QList<std::pair<GisWriter::Point, QList<QVariant>>> sightings;
    // Row count of the first pass, used to scale the second pass's progress.
    qint64 rows = 0;

    // Relies on summary->layers holding all four entries, which it does until write ends.
    void count(LayerIndex layer) { ++summary->layers[layer].features; }
};

GisExporter::GisExporter(Options options) : m_options(std::move(options)) {}

StoreResult GisExporter::write(const QString& databaseFile, const QString& outFile,
                               Summary* summary, const Progress& progress) const
{
    *summary = Summary();
    GisWriter writer(m_options.format, outFile);
    Run run;
    run.summary = summary;
    run.writer = &writer;
    const bool gpx = m_options.format.isGpx();
    // Names are given in LayerIndex order. A layer id stays -1 until makeLayer creates it, and in
    // GPX the sightings and effort layers are never created.
    for (const QString& name :
         {gpx ? QStringLiteral("waypoints") : QStringLiteral("observations"),
          QStringLiteral("sightings"), gpx ? QStringLiteral("tracks") : QStringLiteral("track"),
          QStringLiteral("effort")}) {
        summary->layers.append({name, 0});
        run.layers << -1;
    }
    // Layer after layer, each made just before its features, in the order of the file:
    // some formats (KML, GPX) hold a layer's features together, the waypoints first.
    StoreResult step = readTrack(databaseFile, run, progress);
    if (step.ok()) {
        step = makeLayer(run, Observations);
    }
    if (step.ok()) {
        step = writeObservations(databaseFile, run, progress);
    }
    if (step.ok() && !gpx) {
        step = makeLayer(run, Sightings);
    }
    // Sightings are written from the list kept during the observation pass, since their layer must
    // follow the observations layer in the file.
    for (qsizetype i = 0; step.ok() && !gpx && i < run.sightings.size(); ++i) {
        step = writer.addPoint(run.layers.at(Sightings), run.sightings.at(i).first,
                               run.sightings.at(i).second);
    }
    if (step.ok()) {
        step = makeLayer(run, Track);
    }
    if (step.ok()) {
        step = writeTrack(run);
    }
    if (step.ok() && !gpx) {
        step = makeLayer(run, Effort);
    }
    if (step.ok() && !gpx) {
        step = writeEffort(run);
    }
    if (!step.ok()) {
        return step;
    }
    // The writer's finish yields the file names that go into the summary.
    const StoreValue<QStringList> files = writer.finish();
    if (!files.ok()) {
        return files.result();
    }
    summary->files = files.value();
    summary->effortKm = run.effort.totalKm();
    if (gpx) {
        // Effort (index 3) is removed before Sightings (index 1), so the first removal does not
        // shift the second's index.
        summary->layers.removeAt(Effort);
        summary->layers.removeAt(Sightings);
    }
    return StoreResult();
}

StoreResult GisExporter::makeLayer(Run& run, int layer) const
{
    const bool gpx = m_options.format.isGpx();
    // Sightings take the observation fields because each carries its observation's values; in GPX
    // the observation layer takes the waypoint fields.
    const QList<GisWriter::Field> fields = layer == Track    ? trackFields(gpx)
                                           : layer == Effort ? effortFields()
                                           : gpx             ? waypointFields()
                                                             : GisFields::observationFields();
    const GisWriter::Shape shape =
        layer == Track || layer == Effort ? GisWriter::Shape::Lines : GisWriter::Shape::Points;
    const StoreValue<int> made =
        run.writer->addLayer(run.summary->layers.at(layer).name, shape, fields);
    if (made.ok()) {
        run.layers[layer] = made.value();
    }
    return made.result();
}

StoreResult GisExporter::readTrack(const QString& databaseFile, Run& run,
                                   const Progress& progress) const
{
    // Handed to the reader as its reset and also run once before reading: it rebuilds the bins,
    // track, course and effort from nothing, so a pass begun again starts from empty state.
    const auto reset = [this, &run] {
        run.bins =
            std::make_unique<CountIntervals>(m_options.maxLegSeconds, m_options.maxLegSeconds);
        run.track = std::make_unique<TrackLines>(m_options.maxLegSeconds);
        run.course = std::make_unique<ShipCourse>(m_options.maxLegSeconds);
        run.effort.clear();
        // Effort lengths come only from this sink: each leg the bins report between two fixes goes
        // into run.effort with its km.
        run.bins->setLegSink([&run](const CountIntervals::Fix& from, const CountIntervals::Fix& to,
                                    const TrackKey& trackKey, double km) {
            run.effort.addLeg(vertexOf(from), vertexOf(to), trackKey, km);
        });
    };
    reset();
    const auto visit = [this, &run](const SurveyRow& row) {
        // Rows without a UTC moment, or of another date when one is chosen, take no part in any
        // layer.
        if (!row.utc || (!m_options.date.isEmpty() && row.date != m_options.date)) {
            return;
        }
        // Closes the bins that end before this row. The bins themselves are not used here, only
        // the legs they report.
        run.bins->finishBefore(*row.utc, [](const CountIntervals::Bin&) {});
        // Every fix with a position feeds the course and the track, whether on or off transect.
        if (row.isFix() && row.hasPosition) {
            const TrackLines::Vertex fix{*row.utc,          row.latitude, row.longitude,
                                         row.fixSatellites, row.fixHdop,  row.fixAge};
            run.course->addFix(fix);
            run.track->addFix(row.date, row.transect, row.onTransect, fix);
        }
        // An effort-ending row breaks the chain of fixes so no effort leg bridges it; only
        // on-transect fixes make legs.
        if (CountIntervals::endsEffort(row)) {
            run.bins->breakEffort();
        } else if (row.onTransect && row.isFix() && row.hasPosition) {
            run.bins->addFix(row);
        }
    };
    // The first pass reports its rows against twice the total, so it fills the first half of the
    // progress.
    const auto told = [&progress, &run](qint64 done, qint64 total) {
        run.rows = total;
        if (progress) {
            progress(done, 2 * total);
        }
    };
    return UtcRowReader(databaseFile).read(visit, reset, told);
}

StoreResult GisExporter::writeTrack(Run& run) const
{
    const bool gpx = m_options.format.isGpx();
    for (const TrackLines::Line& line : run.track->lines()) {
        const QString effort = line.onEffort ? QStringLiteral("ON") : QStringLiteral("OFF");
        // Relies on each line holding at least one part with at least one fix.
        const qint64 start = line.parts.first().first().utc;
        const qint64 end = line.parts.last().last().utc;
        // GPX's single name field is the date, transect and ON or OFF joined by spaces. For the
        // other formats, the values follow trackFields, with the three quality columns appended.
        const QList<QVariant> values =
            gpx ? QList<QVariant>{QStringLiteral("%1 %2 %3").arg(line.date, line.transect, effort)}
                : QList<QVariant>{QDate::fromString(line.date, Qt::ISODate),
                                  line.transect,
                                  effort,
                                  line.fixes,
                                  utcMoment(start),
                                  utcMoment(end)} +
                      worstQualityOf(line);
        const StoreResult written = run.writer->addLines(run.layers.at(Track), line.parts, values);
        if (!written.ok()) {
            return written;
        }
        run.count(Track);
    }
    return StoreResult();
}

StoreResult GisExporter::writeEffort(Run& run) const
{
    for (const EffortLegs::Stretch& stretch : run.effort.stretches()) {
        const StoreResult written = run.writer->addLines(
            run.layers.at(Effort), TrackLines::splitAtAntimeridian(stretch.vertices),
            {stretch.transect, stretch.width, stretch.km, utcMoment(stretch.vertices.first().utc),
             utcMoment(stretch.vertices.last().utc)});
        if (!written.ok()) {
            return written;
        }
        run.count(Effort);
    }
    return StoreResult();
}

StoreResult GisExporter::writeObservations(const QString& databaseFile, Run& run,
                                           const Progress& progress) const
{
    // The second pass opens its own read-only connection.
    const ReadOnlyDatabase database(databaseFile);
    if (!database.ok()) {
        return StoreResult::failure(QStringLiteral("cannot open ") + databaseFile);
    }
    SqliteStatement rows(
        database.handle(),
        QStringLiteral("SELECT ") +
            GisFields::selectList(StoredFixColumns::selectItems(database.handle())) +
            QStringLiteral(" FROM observations WHERE type = 'USER'") +
            (m_options.date.isEmpty() ? QString() : QStringLiteral(" AND date = ?1")) +
            QStringLiteral(" ORDER BY date, time"));
    if (!rows.ok()) {
        return StoreResult::failure(QStringLiteral("cannot read ") + databaseFile +
                                    QStringLiteral(": ") + rows.error());
    }
    if (!m_options.date.isEmpty()) {
        // Index 0 fills the ?1 placeholder.
        rows.bindText(0, m_options.date);
    }
    const bool gpx = m_options.format.isGpx();
    qint64 done = 0;
    while (rows.next()) {
        GisFields::Row row = GisFields::rowOf(rows);
        // Course at the observation's time, when the first pass's fixes give one; it is empty
        // without a UTC moment.
        const std::optional<double> course =
            row.utc ? run.course->at(*row.utc) : std::optional<double>();
        GisFields::setComputed(row, course);
        if (!row.leftOut.isEmpty()) {
            // Only the first shownLeftOut such rows are described, but each one is counted.
            if (run.summary->leftOut.size() < shownLeftOut) {
                run.summary->leftOut
                    << row.label + QStringLiteral(": ") + row.leftOut.join(QStringLiteral(", "));
            }
            ++run.summary->leftOutCount;
        }
        const QList<QVariant> values =
            gpx ? QList<QVariant>{QStringLiteral("%1 %2").arg(
                                      row.values.at(GisFields::fieldOf("species")).toString(),
                                      row.values.at(GisFields::fieldOf("count")).toString()),
                                  row.label, row.values.at(GisFields::fieldOf("gps_time"))}
                : row.values;
        // A format that cannot hold features without geometry gets no point for an observation
        // lacking a position. The observation is listed instead, by its record number or by its
        // moment when it has none. Other formats take it with an empty position.
        if (!row.position && !m_options.format.holdsFeaturesWithoutGeometry()) {
            run.summary->withoutPosition
                << (row.record.isEmpty() ? QStringLiteral("no number at ") + row.moment
                                         : row.record);
        } else {
            const StoreResult written =
                run.writer->addPoint(run.layers.at(Observations), row.position, values);
            if (!written.ok()) {
                return written;
            }
            run.count(Observations);
        }
        // A sighting needs position, distance and angle. The animal lies at that distance on the
        // bearing of course plus angle; for example, course 90 and angle -30 give bearing 60.
        if (row.position && row.distance && row.angle && !gpx) {
            if (!course) {
                ++run.summary->withoutCourse;
            } else {
                const Geodesy::Point animal =
                    Geodesy::destination({row.position->latitude, row.position->longitude},
                                         *course + *row.angle, *row.distance);
                run.sightings.append({GisWriter::Point{animal.latitude, animal.longitude}, values});
                run.count(Sightings);
            }
        }
        // The second half adds done capped at the first pass's rows, so progress never passes the
        // total even with more observations than rows.
        if (progress && ++done % progressEvery == 0) {
            progress(run.rows + qMin(done, run.rows), 2 * run.rows);
        }
    }
    if (progress) {
        progress(2 * run.rows, 2 * run.rows);
    }
    // next() returning false ends the loop both at the last row and on failure; the error text
    // tells the two apart.
    return rows.error().isEmpty()
               ? StoreResult()
               : StoreResult::failure(QStringLiteral("cannot read ") + databaseFile +
                                      QStringLiteral(": ") + rows.error());
}

QString GisExporter::describe(const Summary& summary)
{
    QStringList lines;
    for (const QString& file : summary.files) {
        lines << QStringLiteral("written: ") + file;
    }
    for (const Layer& layer : summary.layers) {
        lines << QStringLiteral("%1: %2 features").arg(layer.name).arg(layer.features);
    }
    // Effort length is shown with three decimals.
    lines << QStringLiteral("effort: %1 km").arg(summary.effortKm, 0, 'f', 3);
    if (summary.withoutCourse > 0) {
        lines << QStringLiteral("sightings not placed, no ship's course at their time: %1")
                     .arg(summary.withoutCourse);
    }
    if (!summary.withoutPosition.isEmpty()) {
        lines << QStringLiteral("%1 observations without a position left out (records %2)")
                     .arg(summary.withoutPosition.size())
                     .arg(shownList(summary.withoutPosition));
    }
    if (summary.leftOutCount > 0) {
        lines << QStringLiteral("values that do not fit their field, left empty (%1 rows): %2")
                     .arg(summary.leftOutCount)
                     .arg(summary.leftOut.join(QStringLiteral("; ")));
    }
    return lines.join(QLatin1Char('\n'));
}
