#pragma once

#include "store/FileIO.h"

#include <QtQml/qqml.h>

// Registers `FileIO` for the views as "FileIO" in the module "FileIO" (version 1.0).
struct FileIOType
{
    Q_GADGET
    QML_FOREIGN(FileIO)
    QML_NAMED_ELEMENT(FileIO)
};
