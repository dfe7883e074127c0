#pragma once

#include "map/PelagrinPrepHandler.h"

#include <QtQml/qqml.h>

// Registers PelagrinPrepHandler for the views: the type "PelagrinPrepHandler" of the module
// "PelagrinPrepHandler", version 1.0.
struct PelagrinPrepHandlerType
{
    Q_GADGET
    QML_FOREIGN(PelagrinPrepHandler)
    QML_NAMED_ELEMENT(PelagrinPrepHandler)
};
