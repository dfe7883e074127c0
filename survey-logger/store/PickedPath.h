#pragma once

#include <QString>

// The local path of a file or folder that a picker hands over as a URL: the
// "file://" taken off, percent escapes decoded, a Windows drive path kept as such
// ("C:/Pelagrin/x.json") on every system. Text that is no file URL is taken as a
// path already.
class PickedPath
{
public:
    static QString fromUrl(const QString& url);
    // The folder holding path (everything up to its last slash or backslash), as a
    // file URL for a picker to open in; empty for a path without a folder.
    static QString folderUrlOf(const QString& path);
};
