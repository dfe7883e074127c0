#pragma once

#include "position/UdpTcpHandler.h"

#include <QtQml/qqml.h>

// Registers UdpTcpHandler for the views: the type "UdpTcpHandler" of the module
// "UdpTcpHandler", version 1.0.
struct UdpTcpHandlerType
{
    Q_GADGET
    QML_FOREIGN(UdpTcpHandler)
    QML_NAMED_ELEMENT(UdpTcpHandler)
};
