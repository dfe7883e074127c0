#pragma once

#include <QString>
#include <QStringView>

// The bounds of the whole numbers the observation columns hold, in one place: the import's
// check, the observation form's submission and the archive's column types all read them.
// The store keeps a whole number of up to 18 digits (SQLite's 64-bit integer holds every
// one, and so does the archive's bigint); a count is at most largestCount, a number no
// flock counted from a ship comes near, so a slip of the keyboard is caught where it is made.
class ObservationBounds
{
public:
    // The most digits of a whole number the store keeps, after an optional sign.
    static constexpr int wholeNumberDigits = 18;
    // The largest whole number the store keeps: 18 nines.
    static constexpr qint64 largestWholeNumber = 999'999'999'999'999'999LL;
    // The largest count of one record.
    static constexpr qint64 largestCount = 10'000'000;

    // The largest value the whole-number column of that name takes.
    static qint64 largestOf(QStringView column);
    // Why value, text already read as a whole number, is too large for the column (empty
    // when it is not): "Count is 3000000000, at most 10000000".
    static QString tooLarge(QStringView column, qint64 value, const QString& header);
};
