#pragma once

#include "store/FileIO.h"

#include <QtQml/qqml.h>

// Registers FileIO for the views: the type "FileIO" of the module
// "FileIO", version 1.0.
struct FileIOType
{
    Q_GADGET
    QML_FOREIGN(FileIO)
    QML_NAMED_ELEMENT(FileIO)
};
