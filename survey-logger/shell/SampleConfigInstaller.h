#pragma once

#include <QString>

// Gives a first start something to work with: when the default configuration
// folder does not exist yet, the shipped sample configuration is copied there, and
// the countdown sound to the default sound folder when it is missing. Nothing that
// exists is ever overwritten.
class SampleConfigInstaller
{
public:
    // Returns the files written (empty when nothing was needed); *error is set when a
    // file could not be written.
    static QStringList installIfMissing(const QString& dataFolder, QString* error);
};
