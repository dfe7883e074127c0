// Times the Darwin Core Archive export of a 60-day cruise (288,000 rows) next to the ESAS
// export of the same database, in turn, three rounds, and reports the medians and their
// ratio (goal 1.5); then the resident memory the archive's export adds at its peak, for the
// 60-day cruise and for one twice as long (streamed: it should not grow with the cruise).
#include "CruiseFixture.h"
#include "exchange/dwca/DwcaExporter.h"
#include "exchange/esas/EsasExporter.h"
#include "store/DatabaseConnection.h"

#include <algorithm>
#include <malloc.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Shared by main and every helper, so all reports go to the same stdout stream in order.
QTextStream out(stdout);

// Campaign settings read by both exports: the ESAS exporter parses them through
// EsasCampaign::fromJson, the archive takes its effort options from them through effortOfCampaign.
const char* const campaignJson =
    R"({"dataRightsHolder": "1234", "country": "US", "campaignId": "corvane:TGX26-06",
        "platformSide": "both", "platformHeight": 12, "samplingMethod": "1", "targetTaxa": "1",
        "useOfBinoculars": "1", "binMinutes": 5})";

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMegabytes(const QByteArray& name)
{
    // Each line reads like "VmHWM:  204800 kB"; the first field after the colon is divided by
    // 1024, so that line gives 200 MB, and an unreadable file or a missing name gives 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':')) {
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    return 0;
}

void resetPeak()
{
    // malloc_trim hands freed heap back to the system first, and writing "5" to clear_refs then
    // resets the peak (VmHWM) to the current resident size, so the later peak reflects only the
    // export.
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly)) {
        clearRefs.write("5");
    }
}

double esasExport(const QString& databaseFile, const QString& outFile)
{
    QString error;
    const EsasExporter exporter(*EsasCampaign::fromJson(campaignJson, &error), EsasLookups());
    // The exporter is built before the clock starts, so only write is timed.
    QElapsedTimer clock;
    clock.start();
    EsasExporter::Summary summary;
    exporter.write(databaseFile, outFile, &summary);
    return clock.nsecsElapsed() / 1e6;
}

// The archive's export as the Data menu runs it; its summary's first line in summaryLine.
double dwcaExport(const QString& databaseFile, const QString& outFile, QString* summaryLine)
{
    DwcaExporter::Options options;
    QString error;
    DwcaExporter::effortOfCampaign(campaignJson, &options, &error);
    options.station = QStringLiteral("bench");
    options.skipUnknown = true;
    options.description = {"Bench cruise",      "Sixty days.", "Bench",
                           "bench@example.org", "CC0-1.0",     "Bench (2026)"};
    options.published = QDate(2026, 12, 17);
    const DwcaExporter exporter(DwcaLookups(), options);
    QElapsedTimer clock;
    // As with the ESAS export, only write is timed, not the setup of the options.
    clock.start();
    DwcaExporter::Summary summary;
    const StoreResult written = exporter.write(databaseFile, outFile, &summary);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (summaryLine != nullptr) {
        *summaryLine = written.ok() ? DwcaExporter::describe(summary, outFile).section('\n', 0, 0)
                                    : written.error();
    }
    return ms;
}

double median(QList<double> values)
{
    // Sorts its own copy, and size / 2 is the middle of an odd count: for three rounds it is the
    // second smallest.
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double addedPeakMegabytes(const QTemporaryDir& dir, int days)
{
    const QString storage = dir.filePath(QStringLiteral("cruise%1").arg(days));
    // Each length gets its own database, cruise60 or cruise120, written before the peak reset so
    // the fixture's memory is not counted.
    CruiseFixture::write(storage, days);
    const QString databaseFile = DatabaseConnection(storage).filePath();
    resetPeak();
    const double before = statusMegabytes("VmRSS");
    dwcaExport(databaseFile, dir.filePath(QStringLiteral("dwca%1.zip").arg(days)), nullptr);
    // Peak during the export minus what was resident before: 150 MB before and a 190 MB peak give
    // 40 MB.
    return statusMegabytes("VmHWM") - before;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    const QString storage = dir.filePath(QStringLiteral("cruise"));
    const int rows = CruiseFixture::write(storage, 60);
    const QString databaseFile = DatabaseConnection(storage).filePath();

    QList<double> esasMs;
    QList<double> dwcaMs;
    QString summary;
    // Each round runs the ESAS export and then the archive's, so drift in disk or cache speed
    // falls on both series alike.
    for (int round = 0; round < 3; ++round) {
        esasMs << esasExport(databaseFile, dir.filePath(QStringLiteral("esas.txt")));
        // Overwritten every round; the report shows the last round's summary.
        dwcaMs << dwcaExport(databaseFile, dir.filePath(QStringLiteral("cruise.dwca.zip")),
                             &summary);
    }
    out << "Darwin Core Archive export of the 60-day cruise (" << rows
        << " rows): " << QString::number(median(dwcaMs), 'f', 0) << " ms, the ESAS export of it "
        << QString::number(median(esasMs), 'f', 0) << " ms, ratio "
        << QString::number(median(dwcaMs) / median(esasMs), 'f', 2)
        << " (goal 1.5; medians of 3, in turn)" << Qt::endl
        << "  " << summary << Qt::endl;
    for (const int days : {60, 120}) {
        const double added = addedPeakMegabytes(dir, days);
        // The ratio is against the 100 MB goal: 40 MB added prints 0.40.
        out << "Darwin Core Archive export of a " << days << "-day cruise: peak resident memory "
            << QString::number(added, 'f', 0) << " MB more (goal 100 MB, ratio "
            << QString::number(added / 100, 'f', 2) << ")" << Qt::endl;
    }
    return 0;
}
