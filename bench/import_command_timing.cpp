// Times `pelagrin-data import` of the 60-day cruise's observations file (288,000 rows), the
// whole command as a user runs it (start-up, reading the file, the backup export, the
// import with its log entries, the end), next to `sqlite3 .import` of the same file into
// the same schema, made empty by the program's initialisation. The command imports once
// into such an empty database and once over a copy of the cruise (the backup export of
// 288,000 rows and the clearing then part of its work); the three are taken in turn, five
// times, and reported by their medians and the ratio (goal 2).
#include "CruiseFixture.h"
#include "store/DatabaseConnection.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <algorithm>
#include <functional>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int runs = 5;

QTextStream out(stdout);

// An empty database file made by the program's own initialisation.
QString emptyDatabase(const QString& offlineStoragePath)
{
    const DatabaseConnection connection(offlineStoragePath);
    DiagnosticLog log(connection);
    ObservationDatabase(connection, log).dbInit();
    const QString file = connection.filePath();
    connection.close();
    return file;
}

struct Timed
{
    double ms = 0;
    int exitCode = -1;
    QString output;
};

Timed timed(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    return {clock.nsecsElapsed() / 1e6, process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    const int rows = CruiseFixture::write(dir.filePath(QStringLiteral("cruise")), 60);
    const Timed exported =
        timed(QStringLiteral(PELAGRIN_DATA_EXECUTABLE),
              {QStringLiteral("export"), QStringLiteral("--db"),
               DatabaseConnection(dir.filePath(QStringLiteral("cruise"))).filePath(),
               QStringLiteral("--out"), dir.filePath(QStringLiteral("export"))});
    const QString file = exported.output.split(QLatin1Char('\n')).value(1);
    if (exported.exitCode != 0 || file.isEmpty()) {
        out << "import command: the export of the cruise failed: " << exported.output << Qt::endl;
        return 1;
    }

    // Three imports in turn, each going first in its own rounds (the disk's speed drifts):
    // the command into an empty database, the command over a copy of the cruise itself
    // (its backup export and clearing included, as when a corrected export is imported
    // back), and the shell into an empty database.
    const QString cruise = DatabaseConnection(dir.filePath(QStringLiteral("cruise"))).filePath();
    QList<QList<double>> times(3);
    for (int run = 0; run < runs; ++run) {
        const QString target = dir.filePath(QStringLiteral("run-%1").arg(run));
        const QString empty = emptyDatabase(target + QStringLiteral("/empty"));
        const QString shellEmpty = emptyDatabase(target + QStringLiteral("/shell"));
        const QString copy = target + QStringLiteral("/cruise.sqlite");
        QFile::copy(cruise, copy);
        const auto command = [&](const QString& database) {
            const Timed result =
                timed(QStringLiteral(PELAGRIN_DATA_EXECUTABLE),
                      {QStringLiteral("import"), QStringLiteral("--db"), database,
                       QStringLiteral("--backup-dir"), target + QStringLiteral("/backup"), file});
            if (result.exitCode != 0) {
                out << "import command failed: " << result.output << Qt::endl;
            }
            return result.ms;
        };
        const std::function<double()> imports[] = {
            [&] { return command(empty); }, [&] { return command(copy); },
            [&] {
                return timed(QStringLiteral("sqlite3"),
                             {shellEmpty, QStringLiteral(".import --csv --skip 1 ") + file +
                                              QStringLiteral(" observations")})
                    .ms;
            }};
        for (int i = 0; i < 3; ++i) {
            const int which = (run + i) % 3;
            times[which] << imports[which]();
        }
        QDir(target).removeRecursively();
    }
    const double shellMs = median(times.at(2));
    for (const int which : {0, 1}) {
        const double ms = median(times.at(which));
        out << "import command, pelagrin-data import of " << rows << " rows "
            << (which == 0 ? "into an empty database" : "over the cruise itself") << " (median of "
            << runs << " in turn): " << QString::number(ms, 'f', 0)
            << " ms, sqlite3 .import into an empty database " << QString::number(shellMs, 'f', 0)
            << " ms, ratio " << QString::number(ms / shellMs, 'f', 2) << " (goal 2)" << Qt::endl;
    }
    return 0;
}
