#pragma once

#include <QString>

// What an IPv4 address in the network settings names for a receiver: any address of this
// computer (an empty or very short text, 0.0.0.0), one address (unicast), every address
// at once (broadcast: 255.255.255.255 or a text starting with "255"), or a multicast
// group (224.0.0.0 to 239.255.255.255) that the UDP receiver joins.
class NetworkAddressKind
{
public:
    enum class Kind
    {
        Invalid,
        Any,
        Unicast,
        Broadcast,
        Multicast
    };

    static Kind of(const QString& text);
};
