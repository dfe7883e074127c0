// Times the GeoPackage export of a 60-day cruise (observations, animals' positions, track
// and effort) next to GDAL's own ogr2ogr turning that cruise's observations CSV into a
// GeoPackage of points, in turn, three rounds, and reports the medians and their ratio
// (goal 1.5); then runs pelagrin-data gis on the cruise and prints its summary.
#include "CruiseFixture.h"
#include "exchange/csv/ObservationExporter.h"
#include "exchange/gis/GisExporter.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream out(stdout);

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double gisExport(const QString& databaseFile, const QString& outFile)
{
    // The clock starts before the exporter is constructed, so its construction counts in the time.
    QElapsedTimer clock;
    clock.start();
    GisExporter::Summary summary;
    const StoreResult written = GisExporter({}).write(databaseFile, outFile, &summary);
    // A failed export is reported, but its time is still returned and enters the median.
    if (!written.ok()) {
        out << "GIS export failed: " << written.error() << Qt::endl;
    }
    return clock.nsecsElapsed() / 1e6;
}

// ogr2ogr turning the observations CSV into a GeoPackage of points.
double ogr2ogr(const QString& ogr2ogrPath, const QString& csvFile, const QString& outFile)
{
    QElapsedTimer clock;
    clock.start();
    QProcess tool;
    // The CSV open options name the columns that hold longitude and latitude, -a_srs tags the
    // points as EPSG:4326, and -nln names the layer observations.
    tool.start(ogr2ogrPath, {QStringLiteral("-f"), QStringLiteral("GPKG"), outFile, csvFile,
                             QStringLiteral("-oo"), QStringLiteral("X_POSSIBLE_NAMES=Longitude"),
                             QStringLiteral("-oo"), QStringLiteral("Y_POSSIBLE_NAMES=Latitude"),
                             QStringLiteral("-a_srs"), QStringLiteral("EPSG:4326"),
                             QStringLiteral("-nln"), QStringLiteral("observations")});
    tool.waitForFinished(-1);
    // On a non-zero exit the tool's stderr is printed; the elapsed time is still returned.
    if (tool.exitCode() != 0) {
        out << "ogr2ogr failed: " << tool.readAllStandardError() << Qt::endl;
    }
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Searches the PATH; with no ogr2ogr the bench stops with exit code 1 before any fixture is
    // written.
    const QString ogr2ogrPath = QStandardPaths::findExecutable(QStringLiteral("ogr2ogr"));
    if (ogr2ogrPath.isEmpty()) {
        out << "ogr2ogr is not installed (gdal-bin)" << Qt::endl;
        return 1;
    }
    QTemporaryDir dir;
    const QString storage = dir.filePath(QStringLiteral("cruise"));
    const int rows = CruiseFixture::write(storage, 60);
    DatabaseConnection connection(storage);
    DiagnosticLog log(connection);
    AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    // The second file of the CSV export is the one handed to ogr2ogr.
    const QString csvFile =
        ObservationExporter(connection, log, settings).exportCSV(dir.filePath("csv")).value().at(1);

    QList<double> gisMs;
    QList<double> ogrMs;
    // ogr2ogr goes first and the GeoPackage export second in each round, each writing to its own
    // numbered file, so no run writes over an earlier one.
    for (int round = 0; round < 3; ++round) {
        ogrMs << ogr2ogr(ogr2ogrPath, csvFile,
                         dir.filePath(QStringLiteral("ogr%1.gpkg").arg(round)));
        gisMs << gisExport(connection.filePath(),
                           dir.filePath(QStringLiteral("gis%1.gpkg").arg(round)));
    }
    out << "GeoPackage export of the 60-day cruise (" << rows
        << " rows): " << QString::number(median(gisMs), 'f', 0)
        << " ms, ogr2ogr -f GPKG of its observations CSV " << QString::number(median(ogrMs), 'f', 0)
        << " ms, ratio " << QString::number(median(gisMs) / median(ogrMs), 'f', 2)
        << " (goal 1.5; medians of 3, in turn)" << Qt::endl;

    QProcess tool;
    // The command's stderr goes straight to this process's stderr, while its stdout is read and
    // printed after the exit code.
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(PELAGRIN_DATA_EXECUTABLE),
               {QStringLiteral("gis"), QStringLiteral("--db"), connection.filePath(),
                QStringLiteral("--out"), dir.filePath(QStringLiteral("cruise.gpkg"))});
    tool.waitForFinished(-1);
    out << "pelagrin-data gis, exit " << tool.exitCode() << ":" << Qt::endl
        << tool.readAllStandardOutput();
    // The bench exits with the command's own exit code, so a failing pelagrin-data gis makes the
    // bench exit non-zero.
    return tool.exitCode();
}
