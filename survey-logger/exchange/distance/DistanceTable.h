#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The flat file distance-sampling analysis reads (the column names of R's Distance package),
// one line per sighting and one per sample without a sighting, in this order:
//   Region.Label  the survey area's name, else the trip
//   Area          the survey area in km², empty without one
//   Sample.Label  the transect and the UTC start of the effort leg
//   Effort        km sailed on effort on the leg
//   distance      metres from the track line; the band's middle for banded counts
//   size          the count
//   object        a number of its own for each sighting in the file
//   distbegin     the band's near limit in metres (banded counts)
//   distend       the band's far limit in metres (banded counts)
//   species       the species code
//   beaufort      the sea state at the sighting (of a sample without one: at its start)
//   flying        TRUE for birds in flight, counted at snapshot moments and analysed apart
// A sample without a sighting has distance, size, object, distbegin, distend, species and
// flying empty. Comma-separated, UTF-8 without a byte order mark, '.' as the decimal
// point, a field quoted (quotes doubled) only when it holds a comma, a quote, a line break
// or blanks at either end; lines end in a line feed.
class DistanceTable
{
public:
    enum Column
    {
        RegionLabel,
        Area,
        SampleLabel,
        Effort,
        Distance,
        Size,
        Object,
        DistBegin,
        DistEnd,
        Species,
        Beaufort,
        Flying,
        ColumnCount
    };

    static const QStringList& header();
    // One line of fields in column order, with its line feed.
    static QByteArray lineOf(const QStringList& fields);
    static QString fieldOf(const QString& value);
    // A number as the file writes it: '.' for the decimal point, no exponent, at most
    // decimals places and no trailing zeros.
    static QString numberOf(double value, int decimals);
};
