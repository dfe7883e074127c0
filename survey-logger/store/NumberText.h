#pragma once

#include <QByteArray>

// The text of a stored real number in exports and in the review grid: the fewest
// digits that read back to the same number, written plain or with an exponent,
// whichever is shorter (plain on a tie), as the program writes numbers everywhere
// else (QString::number with the shortest precision). Made without the locale
// machinery, for the bulk paths.
class NumberText
{
public:
    static QByteArray shortest(double value);
};
