#pragma once

#include <QObject>
#include <QString>

// Starts the tile-preparation tool as a detached process: the executable beside the
// program, one folder up, or in the tool's build folder of a debug or release build
// two folders up; a found folder named like the executable may hold it. Nothing comes
// back from the tool.
class PelagrinPrepHandler : public QObject
{
    Q_OBJECT

public:
    explicit PelagrinPrepHandler(QObject* parent = nullptr);

    // "PelagrinPrep.exe" on Windows, "PelagrinPrep" elsewhere.
    static QString executableName();
    // The tool's executable for a program in directory; empty when there is none.
    static QString findExecutable(const QString& directory, const QString& name = executableName());

    Q_INVOKABLE void launchPelagrinPrep();
};
