#pragma once

#include <QString>

// Finds the folder that holds the shared widget module "PelagrinWidgetLibrary".
// The search starts in the executable's folder and climbs towards the file-system
// root until a folder contains "PelagrinWidgetLibrary/qmldir"; when none does, the
// root is the answer. The result is the folder to add to the QML import path.
class WidgetLibraryLocator
{
public:
    static QString findImportDirectory(const QString& startDirectory);
};
