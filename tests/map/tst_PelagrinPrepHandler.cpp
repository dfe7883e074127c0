#include "map/PelagrinPrepHandler.h"
#include "MessageCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void makeExecutable(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n");
    file.close();
    file.setPermissions(file.permissions() | QFile::ExeOwner);
}

} // namespace

// Where the Map menu finds the tile tool: beside the program, one folder up, or in the
// tool's build folder of a debug or release build.
class TestPelagrinPrepHandler : public QObject
{
    Q_OBJECT

private slots:
    void candidatesInOrder()
    {
        QTemporaryDir root;
        const QString name = PelagrinPrepHandler::executableName();
        const QString program = root.filePath("build/Debug/survey-logger");
        QDir().mkpath(program);
        QCOMPARE(PelagrinPrepHandler::findExecutable(program), QString());

        // The debug build folder two levels up (the test of the name ignores case).
        makeExecutable(root.filePath("build/PelagrinPrep/debug/") + name);
        QCOMPARE(QFileInfo(PelagrinPrepHandler::findExecutable(program)).canonicalFilePath(),
                 QFileInfo(root.filePath("build/PelagrinPrep/debug/") + name).canonicalFilePath());
        // One folder up wins over it; beside the program wins over both.
        makeExecutable(root.filePath("build/Debug/") + name);
        QCOMPARE(PelagrinPrepHandler::findExecutable(program), program + "/../" + name);
        makeExecutable(program + "/" + name);
        QCOMPARE(PelagrinPrepHandler::findExecutable(program), program + "/" + name);
    }

    void aFolderNamedLikeTheToolMayHoldIt()
    {
        QTemporaryDir root;
        const QString name = PelagrinPrepHandler::executableName();
        makeExecutable(root.filePath(name + "/" + name));
        QCOMPARE(PelagrinPrepHandler::findExecutable(root.path()),
                 root.path() + "/" + name + "/" + name);
        // A file that is not executable is no tool.
        QTemporaryDir other;
        QFile plain(other.filePath(name));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QCOMPARE(PelagrinPrepHandler::findExecutable(other.path()), QString());
    }

    void withoutAToolTheLaunchWritesAnEmptyPath()
    {
        if (!PelagrinPrepHandler::findExecutable(QCoreApplication::applicationDirPath())
                 .isEmpty()) {
            QSKIP("a tool lies beside the test program");
        }
        MessageCapture messages;
        PelagrinPrepHandler().launchPelagrinPrep();
        QCOMPARE(messages.lines(), QStringList({QString()}));
    }
};

QTEST_GUILESS_MAIN(TestPelagrinPrepHandler)
#include "tst_PelagrinPrepHandler.moc"
