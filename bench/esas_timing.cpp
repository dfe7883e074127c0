// Times pelagrin-data esas on the 60-day cruise (288,000 rows) and prints its summary:
// the ESAS export of a whole cruise, from the database to the checked file.
#include "CruiseFixture.h"
#include "store/DatabaseConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    CruiseFixture::write(dir.filePath(QStringLiteral("cruise")), 60);
    QFile campaign(dir.filePath(QStringLiteral("campaign.json")));
    campaign.open(QIODevice::WriteOnly);
    campaign.write(
        R"({"dataRightsHolder": "1234", "country": "US", "campaignId": "corvane:TGX26-06",
        "platformSide": "both", "platformHeight": 12, "samplingMethod": "1", "targetTaxa": "1",
        "useOfBinoculars": "1", "binMinutes": 5})");
    campaign.close();
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    tool.start(QStringLiteral(PELAGRIN_DATA_EXECUTABLE),
               {QStringLiteral("esas"), QStringLiteral("--db"),
                DatabaseConnection(dir.filePath(QStringLiteral("cruise"))).filePath(),
                QStringLiteral("--campaign"), campaign.fileName(), QStringLiteral("--out"),
                dir.filePath(QStringLiteral("cruise-esas.txt"))});
    tool.waitForFinished(-1);
    out << "ESAS export of the 60-day cruise: " << clock.elapsed() << " ms, exit "
        << tool.exitCode() << Qt::endl
        << tool.readAllStandardOutput();
    return tool.exitCode();
}
