/*
 * Picks the default data folder and the executable suffix at compile time by platform; other paths
 * are appended to that folder, so a relative path must not start with a slash.
 */
#include "PlatformPaths.h"

#include <QDir>
#include <QUrl>

QString PlatformPaths::defaultFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/Pelagrin/");
#else
    return QDir::homePath() + QStringLiteral("/Pelagrin/");
#endif
}

QString PlatformPaths::defaultPath(const QString& relativePath)
{
    return defaultFolder() + relativePath;
}

QString PlatformPaths::defaultFileUrl(const QString& relativePath)
{
    return QUrl::fromLocalFile(defaultPath(relativePath)).toString();
}

QString PlatformPaths::executableSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QString();
#endif
}
