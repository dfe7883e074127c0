/*
 * Tests LogGuard by letting it fail inside a child copy of this test program. The child cases run
 * only when an environment variable is set. The parent cases start the program again with that
 * variable and one case name, then check the exit code and the merged output. The last case runs
 * in this process.
 */
#include "LogGuard.h"
#include "store/DiagnosticLog.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The guard fails a test by itself. The first two cases are run in a child process
// of this program (they skip in a normal run); the others check the child's verdict.
class TestLogGuard : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        QTemporaryDir dir;
        // Members are built in declaration order, so each can use the one before it: the
        // connection takes the directory's path, the log the connection, and the guard the log.
        DatabaseConnection connection{dir.path()};
        DiagnosticLog log{connection};
        LogGuard guard{log};
    };

    // Whether the variable is present decides, whatever its value.
    static bool inChild() { return qEnvironmentVariableIsSet("PELAGRIN_LOGGUARD_CHILD"); }

    // Runs one case of this program in a child; returns its exit code and output.
    static QPair<int, QString> runInChild(const QString& testCase)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The parent's whole environment is copied, and only this variable is added.
        environment.insert("PELAGRIN_LOGGUARD_CHILD", "1");
        child.setProcessEnvironment(environment);
        // Standard output and standard error are merged, so the guard's message is found on
        // whichever stream it was written to.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The single argument is a test function's name, so QtTest runs only that case.
        child.start(QCoreApplication::applicationFilePath(), {testCase});
        child.waitForFinished(30000);
        return {child.exitCode(), QString::fromUtf8(child.readAll())};
    }

private slots:
    void childLogsAnUnexpectedError()
    {
        if (!inChild()) {
            QSKIP("runs in the child of unexpectedErrorFailsTheTest");
        }
        Fixture f;
        // No error is expected here, so this entry must make the child's run fail;
        // unexpectedErrorFailsTheTest checks that.
        f.log.logger("ERROR", "error in submitObs: disk full");
    }

    void childExpectsAnErrorThatNeverComes()
    {
        if (!inChild()) {
            QSKIP("runs in the child of missingExpectedErrorFailsTheTest");
        }
        Fixture f;
        // Only an INFO entry follows, so the expected error never arrives; the parent looks for a
        // nonzero exit and the missing prefix in the output.
        f.guard.expectError("error in clearData: ");
        f.log.logger("INFO", "nothing went wrong");
    }

    void unexpectedErrorFailsTheTest()
    {
        if (inChild()) {
            QSKIP("checks the child");
        }
        const auto [code, output] = runInChild("childLogsAnUnexpectedError");
        // A nonzero exit shows the guard failed the child; the output is printed if the check does
        // not hold.
        QVERIFY2(code != 0, qPrintable(output));
        QVERIFY2(output.contains("unexpected ERROR entry: error in submitObs: disk full"),
                 qPrintable(output));
    }

    void missingExpectedErrorFailsTheTest()
    {
        if (inChild()) {
            QSKIP("checks the child");
        }
        const auto [code, output] = runInChild("childExpectsAnErrorThatNeverComes");
        QVERIFY2(code != 0, qPrintable(output));
        QVERIFY2(output.contains("expected ERROR entries never came: error in clearData: "),
                 qPrintable(output));
    }

    void expectedErrorsAndOtherLevelsPass()
    {
        Fixture f;
        f.guard.expectError("error in clearData: ");
        f.log.logger("WARNING", "No previous observation to copy for today");
        f.log.logger("ERROR", "error in clearData: no such table: observations");
        // The ERROR message starts with the expected prefix and the WARNING is no error, so the
        // guard stays clean, and exactly one ERROR message is recorded.
        QVERIFY(f.guard.clean());
        QCOMPARE(f.guard.messages("ERROR").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLogGuard)
#include "tst_LogGuard.moc"
