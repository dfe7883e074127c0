/*
 * Counts lines per kind in an array indexed by the enum's value.
 */
#include "NmeaStreamTally.h"

bool NmeaStreamTally::add(NmeaStreamLine::Kind kind)
{
    int& count = m_counts.at(index(kind));
    ++count;
    return count == 1;
}
