/*
 * Finds the tile-preparation tool's executable by trying a few places relative to the program's
 * folder, and launches it detached. If no candidate is found, nothing runs.
 */
#include "PelagrinPrepHandler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QProcess>

namespace {

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

PelagrinPrepHandler::PelagrinPrepHandler(QObject* parent) : QObject(parent) {}

QString PelagrinPrepHandler::executableName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("PelagrinPrep.exe");
#else
    return QStringLiteral("PelagrinPrep");
#endif
}

QString PelagrinPrepHandler::findExecutable(const QString& directory, const QString& name)
{
    // Candidates are tried in this order: the folder itself, its parent, and the tool's build
    // folder two levels up. For example, a program in a folder whose name contains "debug" also
    // tries "<dir>/../../PelagrinPrep/debug/<name>". Matching is case-insensitive, and "debug"
    // wins when both words appear.
    QStringList candidates{directory + "/" + name, directory + "/../" + name};
    const QString lower = directory.toLower();
    if (lower.contains("debug")) {
        candidates << directory + "/../../PelagrinPrep/debug/" + name;
    } else if (lower.contains("release")) {
        candidates << directory + "/../../PelagrinPrep/release/" + name;
    }
    for (const QString& candidate : std::as_const(candidates)) {
        if (isExecutableFile(candidate)) {
            return candidate;
        }
        // A candidate that exists but is not an executable file is tried as a folder that holds
        // the executable.
        if (QFileInfo::exists(candidate) && isExecutableFile(candidate + "/" + name)) {
            return candidate + "/" + name;
        }
    }
    return QString();
}

void PelagrinPrepHandler::launchPelagrinPrep()
{
    const QString program = findExecutable(QCoreApplication::applicationDirPath());
    qDebug().noquote() << program;
    if (!program.isEmpty()) {
        // The process is not waited for, and its start result is not checked.
        QProcess::startDetached(program, {});
    }
}
