#include "WidgetLibraryLocator.h"

#include <QDir>
#include <QFileInfo>

QString WidgetLibraryLocator::findImportDirectory(const QString& startDirectory)
{
    QDir dir(QDir::cleanPath(QFileInfo(startDirectory).absoluteFilePath()));
    while (!QFileInfo::exists(dir.filePath(QStringLiteral("PelagrinWidgetLibrary/qmldir")))) {
        if (!dir.cdUp()) {
            break; // the root has no parent: the search ends there
        }
    }
    return dir.absolutePath();
}
