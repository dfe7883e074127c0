// Runs pelagrin-data check over the 60-day cruise and prints how long it took, its first
// findings and its summary line.
#include "CruiseFixture.h"
#include "store/DatabaseConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The handler drops every Qt log message, so only the report lines below reach the terminal.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString storage = dir.filePath(QStringLiteral("cruise"));
    const int rows = CruiseFixture::write(storage, 60);
    QProcess tool;
    QElapsedTimer clock;
    // The clock starts before the child process is launched, so the figure includes its start-up
    // and shutdown as well as the check itself.
    clock.start();
    tool.start(
        QStringLiteral(PELAGRIN_DATA_EXECUTABLE),
        {QStringLiteral("check"), QStringLiteral("--db"), DatabaseConnection(storage).filePath()});
    tool.waitForFinished(-1);
    const double ms = clock.nsecsElapsed() / 1e6;
    const QStringList lines =
        QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    out << "pelagrin-data check of the 60-day cruise (" << rows
        << " rows): " << QString::number(ms, 'f', 0) << " ms, exit " << tool.exitCode() << Qt::endl;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i < 8 || i == lines.size() - 1) {
            out << "  " << lines.at(i) << Qt::endl;
        } else if (i == 8) {
            out << "  ..." << Qt::endl;
        }
    }
    // Returns 0 whatever the tool's exit code, which only appears in the report line.
    return 0;
}
