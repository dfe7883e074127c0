// Linked into every test program: before anything else runs, the process gets a
// home, configuration and data folder of its own, so that no test can read or
// write the user's real settings, database, configuration or sample files, even
// when a test program is started by hand.
#include <cstdlib>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

QTemporaryDir* isolatedHome = nullptr;

void removeIsolatedHome()
{
    delete isolatedHome;
    isolatedHome = nullptr;
}

void isolateHome()
{
    isolatedHome =
        new QTemporaryDir(QDir::tempPath() + QStringLiteral("/pelagrin-test-home-XXXXXX"));
    const QByteArray home = isolatedHome->path().toLocal8Bit();
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    std::atexit(removeIsolatedHome);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(isolateHome)
