/*
 * Checks PlatformPaths' defaults: the data folder, with its trailing slash, is C:/Pelagrin/ on
 * Windows and Pelagrin under the home folder elsewhere, along with the matching executable suffix
 * and file URL.
 */
#include "store/PlatformPaths.h"

#include <QDir>
#include <QtTest>

class TestPlatformPaths : public QObject
{
    Q_OBJECT

private slots:
    void defaultsLieBelowTheDataFolder()
    {
#ifdef Q_OS_WIN
        QCOMPARE(PlatformPaths::defaultFolder(), QString("C:/Pelagrin/"));
        QCOMPARE(PlatformPaths::executableSuffix(), QString(".exe"));
        // On Windows the file URL puts three slashes before the drive letter.
        QCOMPARE(PlatformPaths::defaultFileUrl("sounds/hawk_call_2x.wav"),
                 QString("file:///C:/Pelagrin/sounds/hawk_call_2x.wav"));
#else
        QCOMPARE(PlatformPaths::defaultFolder(), QDir::homePath() + "/Pelagrin/");
        QCOMPARE(PlatformPaths::executableSuffix(), QString());
        QCOMPARE(PlatformPaths::defaultFileUrl("sounds/hawk_call_2x.wav"),
                 "file://" + QDir::homePath() + "/Pelagrin/sounds/hawk_call_2x.wav");
#endif
        // defaultPath appends the relative path directly, relying on the folder's trailing slash.
        QCOMPARE(PlatformPaths::defaultPath("config/hotkeys.json"),
                 PlatformPaths::defaultFolder() + "config/hotkeys.json");
    }
};

QTEST_GUILESS_MAIN(TestPlatformPaths)
#include "tst_PlatformPaths.moc"
