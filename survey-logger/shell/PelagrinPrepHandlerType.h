#pragma once

#include "map/PelagrinPrepHandler.h"

#include <QtQml/qqml.h>

// Registers `PelagrinPrepHandler` for the views as "PelagrinPrepHandler" in the module "PelagrinPrepHandler" (version 1.0).
struct PelagrinPrepHandlerType
{
    Q_GADGET
    QML_FOREIGN(PelagrinPrepHandler)
    QML_NAMED_ELEMENT(PelagrinPrepHandler)
};
