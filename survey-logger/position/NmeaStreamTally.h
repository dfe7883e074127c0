#pragma once

#include "NmeaStreamLine.h"

#include <array>

// How many lines of each kind a stream brought since it was opened, so that what the
// receivers leave aside (AIS, lines failing a checksum) can be said once and counted.
class NmeaStreamTally
{
public:
    // Counts the line; true when it is the first of its kind since the last reset.
    bool add(NmeaStreamLine::Kind kind);
    int count(NmeaStreamLine::Kind kind) const { return m_counts.at(index(kind)); }
    void reset() { m_counts.fill(0); }

private:
    static std::size_t index(NmeaStreamLine::Kind kind) { return static_cast<std::size_t>(kind); }

    std::array<int, 4> m_counts{};
};
