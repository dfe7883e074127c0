/*
 * Sets up, once per process, what the fuzz targets share: instance() builds the single environment
 * on first use and registers its deletion at exit. The constructor silences all but fatal
 * messages, makes a scratch temporary folder and a home folder inside it, points HOME and the XDG
 * folders there, and creates an application object when none exists. path() and writeFile()
 * resolve names inside the scratch folder, so a name with a folder part such as "config/x.json"
 * lands in a subfolder of it.
 */
#include "FuzzEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Debug, info, warning and critical entries are the normal reaction to bad input;
// only fatal ones (failed assertions included) are shown, and Qt aborts after them.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

QString scratchBase()
{
    const QString chosen = qEnvironmentVariable("PELAGRIN_FUZZ_SCRATCH");
    // An unset or empty variable, or a folder that cannot be made, falls back to the system's
    // temporary folder.
    if (!chosen.isEmpty() && QDir().mkpath(chosen)) {
        return chosen;
    }
    return QDir::tempPath();
}

FuzzEnvironment* environment = nullptr;

void removeEnvironment()
{
    // Deleting the environment destroys both temporary folders, which removes them with their
    // content; the home folder is destroyed first, being the later member.
    delete environment;
    environment = nullptr;
}

} // namespace

FuzzEnvironment& FuzzEnvironment::instance()
{
    if (environment == nullptr) {
        environment = new FuzzEnvironment;
        // Registered inside the null check, so the exit handler is added only once.
        std::atexit(removeEnvironment);
    }
    return *environment;
}

FuzzEnvironment::FuzzEnvironment()
{
    // Installed first, so messages from the rest of this set-up are filtered as well.
    qInstallMessageHandler(quietMessages);
    m_scratch = std::make_unique<QTemporaryDir>(scratchBase() + "/pelagrin-fuzz-XXXXXX");
    m_home = std::make_unique<QTemporaryDir>(m_scratch->filePath("home-XXXXXX"));
    const QByteArray home = QFile::encodeName(m_home->path());
    // Set before the application object is created below, so anything it reads at start-up already
    // sees the private home.
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    if (QCoreApplication::instance() == nullptr) {
        // Lives as long as the process: Qt's plugins and caches outlive the targets.
        static int argc = 1;
        static char name[] = "pelagrin-fuzz";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

QString FuzzEnvironment::path(const QString& name) const
{
    return m_scratch->filePath(name);
}

QString FuzzEnvironment::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile file(path(name));
    // Makes the file's parent folder, so a name in a subfolder can be written on the first call.
    QDir().mkpath(QFileInfo(file.fileName()).absolutePath());
    // Truncate ensures a shorter input leaves none of an earlier, longer one behind; any failure
    // returns an empty path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        return QString();
    }
    return file.fileName();
}

QByteArray FuzzEnvironment::bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void FuzzEnvironment::require(bool holds, const char* fault)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz target check failed: %s\n", fault);
        // Aborting makes the run end as a crash, which the fuzzer records with its input.
        std::abort();
    }
}
