// A stored tile's bytes judged and, where certain, repaired as before decoding. Bytes
// given back as usable are a sound PNG or JPEG; a repaired PNG is never longer than
// the bytes plus the four signature bytes it may lack.
#include "FuzzEnvironment.h"
#include "TileImageBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    const QByteArray bytes = FuzzEnvironment::bytesOf(data, size);
    const TileImageBytes::Kind kind = TileImageBytes::kindOf(bytes);
    const std::optional<QByteArray> usable = TileImageBytes::usable(bytes);
    FuzzEnvironment::require(kind == TileImageBytes::Kind::Damaged || usable == bytes,
                             "sound bytes changed");
    FuzzEnvironment::require(!usable ||
                                 TileImageBytes::kindOf(*usable) != TileImageBytes::Kind::Damaged,
                             "usable bytes that are damaged");
    const std::optional<QByteArray> repaired = TileImageBytes::repairedPng(bytes);
    FuzzEnvironment::require(!repaired || repaired->size() <= bytes.size() + 4,
                             "a repair that grew the tile");
    return 0;
}
