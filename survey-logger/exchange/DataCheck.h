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
// apart, and gaps in the track while on transect. A finding repeated by consecutive track
// points is told once, with how many and until when. Reads on a connection of its own that
// never writes.
class DataCheck
{
public:
    enum class Level
    {
        Error,
        Warning,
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

        // "2026-07-10 15:02:30 record 12 USER error: sighting without a position"
        QString line() const;
    };

    // validSpecies: the codes of the validation list (empty: that check is left out).
    DataCheck(DataCheckBounds bounds, QSet<QString> validSpecies);

    // The findings of the rows whose local date lies from..to (yyyy-MM-dd; empty: open).
    StoreValue<QList<Finding>> run(const QString& databaseFile, const QString& from,
                                   const QString& to) const;

    static int errorCount(const QList<Finding>& findings);

private:
    DataCheckBounds m_bounds;
    QSet<QString> m_validSpecies;
};
