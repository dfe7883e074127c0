#include "NetworkAddressKind.h"

#include <QHostAddress>

NetworkAddressKind::Kind NetworkAddressKind::of(const QString& text)
{
    // The receivers' own reading: a text starting with "255" or of at most four
    // characters names no address in particular.
    if (text.startsWith(QLatin1String("255"))) {
        return Kind::Broadcast;
    }
    if (text.size() <= 4) {
        return Kind::Any;
    }
    QHostAddress address;
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol) {
        return Kind::Invalid;
    }
    if (address == QHostAddress(QHostAddress::AnyIPv4)) {
        return Kind::Any;
    }
    return address.isMulticast() ? Kind::Multicast : Kind::Unicast;
}
