#pragma once

#include <QString>

// Every platform difference of the program in one place: the default data folder
// ("C:/Pelagrin/" on Windows, "~/Pelagrin/" elsewhere) under which all default
// paths of the settings lie, and the executable suffix.
class PlatformPaths
{
public:
    // The default data folder, always ending with "/".
    static QString defaultFolder();
    // A path below the default folder, e.g. defaultPath("config/hotkeys.json").
    static QString defaultPath(const QString& relativePath);
    // The same path as a file URL ("file:///C:/Pelagrin/..." or "file:///home/...").
    static QString defaultFileUrl(const QString& relativePath);
    // ".exe" on Windows, empty elsewhere.
    static QString executableSuffix();
};
