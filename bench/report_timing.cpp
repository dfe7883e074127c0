// Times the day report of a busy survey day (8,640 track points, 3,000 sightings) next to
// the CSV export of the same database, in turn, five rounds, and prints the medians and
// their ratio (goal: the report in at most 1 s); then runs pelagrin-data report on that day
// and keeps its file (day-report.html in the working folder, or the path given).
#include "BusySurveyDay.h"
#include "exchange/csv/ObservationExporter.h"
#include "exchange/report/DayReport.h"
#include "store/AppIdentity.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

#include <algorithm>
#include <FolderTileSource.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream out(stdout);

// Sorts its own copy and takes the entry at size / 2: for five rounds, the third, which is the
// middle one.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double report(const QString& databaseFile, const QString& outFile)
{
    // The clock starts before the options are built, so opening the basemap folder and the species
    // names counts toward the report's time.
    QElapsedTimer clock;
    clock.start();
    DayReport::Options options;
    options.date = QString::fromLatin1(BusySurveyDay::date);
    options.basemap = std::make_shared<FolderTileSource>(QStringLiteral(":/gui/offline_tiles/"));
    options.names = SpeciesNames::ofFolder(QString());
    options.version = AppIdentity::version();
    // A failure is printed, but its time is still returned and joins the median.
    const StoreResult written = DayReport(options).write(databaseFile, outFile);
    if (!written.ok()) {
        out << "day report failed: " << written.error() << Qt::endl;
    }
    return clock.nsecsElapsed() / 1e6;
}

double csvExport(ObservationExporter& exporter, const QString& folder)
{
    QElapsedTimer clock;
    clock.start();
    // As with the report, a failed export still returns a time.
    if (!exporter.exportCSV(folder).ok()) {
        out << "CSV export failed" << Qt::endl;
    }
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Drops every Qt message, so that output from the code being timed never comes between the
    // result lines.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Made absolute against the folder the bench runs in, because the tool receives it as --out.
    // With no argument it is day-report.html in that folder.
    const QString kept =
        QFileInfo(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("day-report.html"))
            .absoluteFilePath();
    QTemporaryDir dir;
    const QString storage = dir.filePath(QStringLiteral("day"));
    const int rows = BusySurveyDay::write(storage);
    DatabaseConnection connection(storage);
    DiagnosticLog log(connection);
    AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    ObservationExporter exporter(connection, log, settings);

    QList<double> reportMs;
    QList<double> csvMs;
    // CSV export and report alternate within each round so that both run under the same conditions
    // across the run. Each round writes to its own folder or file, so no round overwrites an
    // earlier one.
    for (int round = 0; round < 5; ++round) {
        csvMs << csvExport(exporter, dir.filePath(QStringLiteral("csv%1").arg(round)));
        reportMs << report(connection.filePath(),
                           dir.filePath(QStringLiteral("report%1.html").arg(round)));
    }
    out << "day report of " << BusySurveyDay::date << " (" << rows
        << " rows: 8,640 track points, 3,000 sightings): "
        << QString::number(median(reportMs), 'f', 0) << " ms (goal at most 1000 ms), CSV export "
        << "of the same day " << QString::number(median(csvMs), 'f', 0) << " ms, ratio "
        << QString::number(median(reportMs) / median(csvMs), 'f', 2) << " (medians of 5, in turn)"
        << Qt::endl;

    QProcess tool;
    // The tool's error output goes straight to the bench's own, while its standard output is read
    // after it exits and ends the summary line.
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    tool.start(QStringLiteral(PELAGRIN_DATA_EXECUTABLE),
               {QStringLiteral("report"), QStringLiteral("--db"), connection.filePath(),
                QStringLiteral("--date"), QString::fromLatin1(BusySurveyDay::date),
                QStringLiteral("--out"), kept});
    tool.waitForFinished(-1);
    out << "pelagrin-data report, exit " << tool.exitCode() << ", "
        << QString::number(clock.nsecsElapsed() / 1e6, 'f', 0) << " ms, "
        << QFileInfo(kept).size() / 1024 << " KB: " << tool.readAllStandardOutput();
    // The tool's exit code becomes the bench's, so a failed report also fails the bench.
    return tool.exitCode();
}
