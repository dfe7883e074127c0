#pragma once

#include "DataCheckBounds.h"
#include "store/StoreValue.h"

#include <optional>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Goes through the rows of a date range for mistakes to fix before the data leave the
// ship, each finding with the row's date, time, record and type, a level and a plain
// sentence: sightings without a position or far from the track, jumps of the track,
// missing or zero counts, species not in the validation list, distance bins missing or
// beyond the transect width, on-transect rows without transect, width, observer or
// Beaufort, conditions and Beaufort outside their lists, a sighting stored twice a second
// apart, sightings outside the day's track (before its first or after its last track
// point), two rows of a day with one record number, and gaps in the track while on
// transect. A finding repeated by consecutive track
// points is told once, with how many and until when, unless each row is asked for (the
// review grid flags every row). Reads on a connection of its own that never writes, so it
// may run on any thread.
class DataCheck
{
public:
    enum class Level
    {
        Error,
        Warning,
    };
    // Consecutive track points with the same finding: one finding, or one per row.
    enum class Grouping
    {
        TrackPointRuns,
        EachRow,
    };
    struct Finding
    {
        QString date;
        QString time;
        QString record;
        QString type;
        Level level = Level::Warning;
        QString text;
        int repeats = 0; // further track points with the same finding, up to untilTime
        QString untilTime;
        qint64 rowId = 0; // the row found (the first of a group)

        // "2026-07-10 15:02:30 record 12 USER error: sighting without a position"
        QString line() const;
    };

    // validSpecies: the codes of the validation list (empty: that check is left out).
    DataCheck(DataCheckBounds bounds, QSet<QString> validSpecies);

    // The findings of the rows whose local date lies from..to (yyyy-MM-dd; empty: open).
    StoreValue<QList<Finding>> run(const QString& databaseFile, const QString& from,
                                   const QString& to,
                                   Grouping grouping = Grouping::TrackPointRuns) const;

    // Findings are counted once each, a line for several track points included, so that
    // errors and warnings add up to the findings.
    static int errorCount(const QList<Finding>& findings);
    // "5 finding(s): 2 error(s), 3 warning(s)"
    static QString summaryOf(const QList<Finding>& findings);
    // The codes of a species validation list file (a JSON array of codes), upper case;
    // empty when it cannot be read, which leaves that check out.
    static QSet<QString> speciesCodesOf(const QString& path);

private:
    DataCheckBounds m_bounds;
    QSet<QString> m_validSpecies;
};
