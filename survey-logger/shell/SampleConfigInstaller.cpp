/*
 * Copies shipped resources into the data folder. copyResource writes each file under a ".part"
 * name and renames it into place, so a failed copy never sits under the target name.
 * installIfMissing calls it for each sample JSON when config is absent, then for the sound when it
 * is missing, and stops at the first failure.
 */
#include "SampleConfigInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool copyResource(const QString& resource, const QString& target, QString* error)
{
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        *error = QStringLiteral("cannot create ") + QFileInfo(target).absolutePath();
        return false;
    }
    // QFile::copy does not overwrite, so a ".part" left by an earlier failed run must be removed
    // first.
    QFile::remove(target + QStringLiteral(".part"));
    if (!QFile::copy(resource, target + QStringLiteral(".part")) ||
        !QFile::rename(target + QStringLiteral(".part"), target)) {
        *error = QStringLiteral("cannot write ") + target;
        return false;
    }
    // Resources are read-only; the installed copy belongs to the user.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                 QFile::ReadOther);
    return true;
}

} // namespace

QStringList SampleConfigInstaller::installIfMissing(const QString& dataFolder, QString* error)
{
    QStringList written;
    const QDir data(dataFolder);
    // Only the folder's absence counts: an existing config folder, even an empty one, gets no
    // samples.
    if (!data.exists(QStringLiteral("config"))) {
        const QDir samples(QStringLiteral(":/sample-config"));
        for (const QString& name : samples.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            const QString target = data.filePath(QStringLiteral("config/") + name);
            if (!copyResource(samples.filePath(name), target, error)) {
                // The files copied before the failure are still returned, with *error set.
                return written;
            }
            written << target;
        }
    }
    const QString sound = data.filePath(QStringLiteral("sounds/hawk_call_2x.wav"));
    if (!QFile::exists(sound)) {
        if (!copyResource(QStringLiteral(":/sample-config/hawk_call_2x.wav"), sound, error)) {
            return written;
        }
        written << sound;
    }
    return written;
}
