#pragma once

#include <optional>
#include <QByteArray>

// What a stored tile's bytes are, and the one repair that is certain: a PNG whose
// first four signature bytes are missing (the rest of the signature and the header
// chunk follow) or that has stray bytes after its end chunk is given back whole.
class TileImageBytes
{
public:
    enum class Kind
    {
        Png,
        Jpeg,
        Damaged
    };

    static Kind kindOf(const QByteArray& bytes);
    // The bytes to decode: unchanged when they are a sound PNG or JPEG, repaired when
    // the repair is certain, nothing when the tile is damaged beyond that.
    static std::optional<QByteArray> usable(const QByteArray& bytes);
    static std::optional<QByteArray> repairedPng(const QByteArray& bytes);
};
