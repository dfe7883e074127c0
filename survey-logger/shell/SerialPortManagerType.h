#pragma once

#include "position/SerialPortManager.h"

#include <QtQml/qqml.h>

// Registers SerialPortManager for the views: the type "SerialPortManager" of the module
// "SerialPortManager", version 1.0.
struct SerialPortManagerType
{
    Q_GADGET
    QML_FOREIGN(SerialPortManager)
    QML_NAMED_ELEMENT(SerialPortManager)
};
