#include "StoredMoment.h"

namespace {

// Whole decimal digits of a fixed place in a text; -1 when any is not a digit.
int digitsAt(QStringView text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        if (i >= text.size() || !text.at(i).isDigit()) {
            return -1;
        }
        value = value * 10 + text.at(i).digitValue();
    }
    return value;
}

} // namespace

QDate StoredMoment::dateOf(QStringView text)
{
    return text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-'
               ? QDate(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2))
               : QDate();
}

QTime StoredMoment::timeOf(QStringView text)
{
    return text.size() == 8 && text.at(2) == u':' && text.at(5) == u':'
               ? QTime(digitsAt(text, 0, 2), digitsAt(text, 3, 2), digitsAt(text, 6, 2))
               : QTime();
}
