#pragma once

#include <QString>
#include <tuple>

// The track a row belongs to: its transect width and its transect, as stored. The rows of
// one track share it. Kept as two values, never joined into one text, so that a transect
// name holds any character (a "|" too) and comes back whole.
struct TrackKey
{
    QString width; // tx_width, metres
    QString transect;

    friend bool operator==(const TrackKey& a, const TrackKey& b)
    {
        return a.width == b.width && a.transect == b.transect;
    }
    friend bool operator!=(const TrackKey& a, const TrackKey& b) { return !(a == b); }
    // By width, then by transect.
    friend bool operator<(const TrackKey& a, const TrackKey& b)
    {
        return std::tie(a.width, a.transect) < std::tie(b.width, b.transect);
    }
};
