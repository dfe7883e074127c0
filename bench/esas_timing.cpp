// Times the ESAS export of a 60-day cruise (288,000 rows) next to the CSV export of the same
// database, in turn, three rounds, and reports the medians and their ratio (goal 1.5); then
// the resident memory the ESAS export adds at its peak, for the 60-day cruise and for one
// twice as long (goal: under 100 MB, whatever the length); then runs pelagrin-data esas on
// the cruise and prints its summary.
#include "CruiseFixture.h"
#include "exchange/csv/ObservationExporter.h"
#include "exchange/esas/EsasExporter.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

#include <algorithm>
#include <malloc.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream out(stdout);

const char* const campaignJson =
    R"({"dataRightsHolder": "1234", "country": "US", "campaignId": "corvane:TGX26-06",
        "platformSide": "both", "platformHeight": 12, "samplingMethod": "1", "targetTaxa": "1",
        "useOfBinoculars": "1", "binMinutes": 5})";

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMegabytes(const QByteArray& name)
{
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

// Starts the peak resident memory afresh from what is resident now, once the heap has given
// back what earlier work freed (so that the export cannot hide in memory already held).
void resetPeak()
{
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
    QElapsedTimer clock;
    clock.start();
    EsasExporter::Summary summary;
    exporter.write(databaseFile, outFile, &summary);
    return clock.nsecsElapsed() / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Peak resident memory added by the ESAS export of a cruise of some days.
double addedPeakMegabytes(const QTemporaryDir& dir, int days)
{
    const QString storage = dir.filePath(QStringLiteral("cruise%1").arg(days));
    CruiseFixture::write(storage, days);
    const QString databaseFile = DatabaseConnection(storage).filePath();
    resetPeak();
    const double before = statusMegabytes("VmRSS");
    esasExport(databaseFile, dir.filePath(QStringLiteral("esas%1.txt").arg(days)));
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
    DatabaseConnection connection(storage);
    DiagnosticLog log(connection);
    AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    ObservationExporter csv(connection, log, settings);

    QList<double> csvMs;
    QList<double> esasMs;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer clock;
        clock.start();
        csv.exportCSV(dir.filePath(QStringLiteral("csv%1").arg(round)));
        csvMs << clock.nsecsElapsed() / 1e6;
        esasMs << esasExport(connection.filePath(), dir.filePath(QStringLiteral("esas.txt")));
    }
    out << "ESAS export of the 60-day cruise (" << rows
        << " rows): " << QString::number(median(esasMs), 'f', 0) << " ms, the CSV export of it "
        << QString::number(median(csvMs), 'f', 0) << " ms, ratio "
        << QString::number(median(esasMs) / median(csvMs), 'f', 2)
        << " (goal 1.5; medians of 3, in turn)" << Qt::endl;
    for (const int days : {60, 120}) {
        const double added = addedPeakMegabytes(dir, days);
        out << "ESAS export of a " << days << "-day cruise: peak resident memory "
            << QString::number(added, 'f', 0) << " MB more (goal 100 MB, ratio "
            << QString::number(added / 100, 'f', 2) << ")" << Qt::endl;
    }

    QFile campaign(dir.filePath(QStringLiteral("campaign.json")));
    campaign.open(QIODevice::WriteOnly);
    campaign.write(campaignJson);
    campaign.close();
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(PELAGRIN_DATA_EXECUTABLE),
               {QStringLiteral("esas"), QStringLiteral("--db"), connection.filePath(),
                QStringLiteral("--campaign"), campaign.fileName(), QStringLiteral("--out"),
                dir.filePath(QStringLiteral("cruise-esas.txt"))});
    tool.waitForFinished(-1);
    out << "pelagrin-data esas, exit " << tool.exitCode() << ":" << Qt::endl
        << tool.readAllStandardOutput();
    return tool.exitCode();
}
