/*
 * Gathers one date's day report in a single pass over a database file's rows in UTC order. Each
 * row of the date goes to a Pass, which collects names, the time range, condition changes, each
 * transect's Beaufort range and the sightings. The Pass also feeds fixes to TrackLines and
 * CountIntervals, whose leg sink adds each leg's distance and time to its transect's effort. When
 * the row reader restarts, the Pass is rebuilt, so only the last pass's data is returned.
 */
#include "DayReportReader.h"

#include "exchange/effort/CountIntervals.h"
#include "exchange/effort/UtcRowReader.h"

#include <memory>
#include <QHash>

namespace {

int minuteOf(const QString& time)
{
    // Reads the "HH:MM" positions, so "14:05" gives 14 * 60 + 5 = 845; unreadable digits count as
    // 0.
    return time.left(2).toInt() * 60 + time.mid(3, 2).toInt();
}

int beaufortOf(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // Anything that is not a whole number from 0 to 12 gives -1; for example "13" or "" both give
    // -1.
    return ok && value >= 0 && value <= 12 ? value : -1;
}

// The state of one pass; started afresh when the reader restarts in UTC order.
struct Pass
{
    Pass(const QString& date, qint64 gapSeconds)
        : bins(std::make_unique<CountIntervals>(gapSeconds, gapSeconds)),
          track(std::make_unique<TrackLines>(gapSeconds))
    {
        data.date = date;
        // The sink captures this, which is why the Pass lives behind a unique_ptr and keeps one
        // address. Each leg adds its km and its UTC seconds to its transect's effort.
        bins->setLegSink([this](const CountIntervals::Fix& from, const CountIntervals::Fix& to,
                                const TrackKey& trackKey, double km) {
            DayReportData::Effort& effort = effortOf(trackKey.transect);
            effort.km += km;
            effort.seconds += to.utc - from.utc;
        });
    }

    // Finds or appends the transect's entry, keeping transects in order of first appearance. The
    // reference is only good until the next append to data.effort.
    DayReportData::Effort& effortOf(const QString& transect)
    {
        auto found = effortIndex.constFind(transect);
        if (found == effortIndex.cend()) {
            found = effortIndex.insert(transect, data.effort.size());
            data.effort.append({transect});
        }
        return data.effort[*found];
    }

    // The transect's entry is created even when the Beaufort is unreadable. A negative lowest
    // counts as unset, so rows with 3, 2 and 4 give lowest 2 and highest 4.
    void takeBeaufort(const SurveyRow& row)
    {
        const int beaufort = beaufortOf(row.beaufort);
        DayReportData::Effort& effort = effortOf(row.transect);
        if (beaufort < 0) {
            return;
        }
        if (effort.beaufortLowest < 0 || beaufort < effort.beaufortLowest) {
            effort.beaufortLowest = beaufort;
        }
        effort.beaufortHighest = std::max(effort.beaufortHighest, beaufort);
    }

    // Appends only when the Beaufort or either side's condition differs from the last entry. An
    // unreadable Beaufort is stored as -1 and so also counts as a change.
    void takeConditions(const SurveyRow& row)
    {
        const DayReportData::Conditions now{minuteOf(row.time), beaufortOf(row.beaufort),
                                            row.portCondition, row.starboardCondition};
        if (data.conditions.isEmpty() || data.conditions.last().beaufort != now.beaufort ||
            data.conditions.last().port != now.port ||
            data.conditions.last().starboard != now.starboard) {
            data.conditions.append(now);
        }
    }

    void takeSighting(const SurveyRow& row)
    {
        DayReportData::Sighting sighting;
        sighting.species = row.species;
        // A negative or unreadable count becomes 0.
        sighting.count = std::max<qint64>(0, row.count.toLongLong());
        sighting.time = row.time;
        if (row.hasPosition) {
            sighting.place = QPointF(row.longitude, row.latitude);
        }
        data.sightings.append(sighting);
    }

    static void addOnce(QStringList& names, const QString& name)
    {
        if (!name.isEmpty() && !names.contains(name)) {
            names.append(name);
        }
    }

    // Both sides' observers go into one list; comments are kept only for observation rows.
    void takeNames(const SurveyRow& row)
    {
        addOnce(data.trips, row.trip);
        addOnce(data.vessels, row.vessel);
        addOnce(data.observers, row.portObserver);
        addOnce(data.observers, row.starboardObserver);
        if (row.isObservation() && !row.comments.isEmpty()) {
            data.comments.append({row.time, row.species, row.comments});
        }
    }

    void take(const SurveyRow& row)
    {
        takeNames(row);
        const int minute = minuteOf(row.time);
        // The first row sets firstMinute; after that only smaller minutes replace it.
        data.firstMinute = data.rows == 0 ? minute : std::min(data.firstMinute, minute);
        data.lastMinute = std::max(data.lastMinute, minute);
        ++data.rows;
        takeConditions(row);
        if (row.onTransect) {
            takeBeaufort(row);
        }
        if (row.isObservation()) {
            takeSighting(row);
        }
        // Rows without UTC still count toward names, conditions and sightings, but not toward
        // track or effort.
        if (!row.utc) {
            return; // no moment to place it on the track by
        }
        // As the ESAS and GIS exports take the rows into legs.
        bins->finishBefore(*row.utc, [](const CountIntervals::Bin&) {});
        // The track takes every positioned fix, whatever the effort state, so it can be coloured
        // by effort.
        if (row.isFix() && row.hasPosition) {
            track->addFix(row.date, row.transect, row.onTransect,
                          {*row.utc, row.latitude, row.longitude});
        }
        // A row that ends effort breaks the current leg; only positioned on-transect fixes extend
        // it.
        if (CountIntervals::endsEffort(row)) {
            bins->breakEffort();
        } else if (row.onTransect && row.isFix() && row.hasPosition) {
            bins->addFix(row);
        }
    }

    DayReportData data;
    QHash<QString, qsizetype> effortIndex;
    std::unique_ptr<CountIntervals> bins;
    std::unique_ptr<TrackLines> track;
};

} // namespace

DayReportReader::DayReportReader(QString date, qint64 gapSeconds)
    : m_date(std::move(date)), m_gapSeconds(gapSeconds)
{
}

// Rows of other dates are skipped, and a restart throws away everything gathered so far. A failed
// read returns the store result as is. finishAll flushes the last legs through the sink before the
// data is moved out.
StoreValue<DayReportData> DayReportReader::read(const QString& databaseFile) const
{
    auto pass = std::make_unique<Pass>(m_date, m_gapSeconds);
    const StoreResult read =
        UtcRowReader(databaseFile)
            .read(
                [this, &pass](const SurveyRow& row) {
                    if (row.date == m_date) {
                        pass->take(row);
                    }
                },
                [this, &pass] { pass = std::make_unique<Pass>(m_date, m_gapSeconds); });
    if (!read.ok()) {
        return read;
    }
    pass->bins->finishAll([](const CountIntervals::Bin&) {});
    pass->data.track = pass->track->lines();
    return std::move(pass->data);
}
