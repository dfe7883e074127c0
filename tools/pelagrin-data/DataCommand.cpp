/*
 * Helpers shared by the pelagrin-data commands. They locate and recognise the program's own
 * database, print a one-line failure on standard error, refuse files that are not Pelagrin
 * databases, check date text and read the campaign's effort gap bound. Every function is static
 * and keeps no state.
 */
#include "DataCommand.h"

#include "exchange/effort/EffortGapBound.h"
#include "store/DatabaseConnection.h"
#include "store/DatabaseFileCheck.h"
#include "store/LocalStorageLocation.h"
#include "store/PlatformPaths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

QString DataCommand::programDatabase()
{
    // The path is built from the default offline storage location through DatabaseConnection.
    return DatabaseConnection(LocalStorageLocation::defaultOfflineStoragePath()).filePath();
}

bool DataCommand::isProgramDatabase(const QString& database)
{
    // canonicalFilePath is empty for a file that does not exist, so a missing file never matches.
    // Otherwise relative paths and links are compared by the file they resolve to.
    const QString canonical = QFileInfo(database).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(programDatabase()).canonicalFilePath();
}

int DataCommand::fail(const QString& message)
{
    QTextStream(stderr) << "pelagrin-data: " << message << Qt::endl;
    return 1;
}

int DataCommand::refusedDatabase(const QString& database)
{
    const QString refusal = DatabaseFileCheck::refusalToRead(database);
    // 0 when DatabaseFileCheck has no refusal to give.
    return refusal.isEmpty() ? 0 : fail(refusal);
}

bool DataCommand::isDateOrEmpty(const QString& date)
{
    // isValid also rejects well-formed text naming an impossible day, such as month 13.
    return date.isEmpty() || QDate::fromString(date, Qt::ISODate).isValid();
}

std::optional<qint64> DataCommand::gapBoundOf(const QString& campaignFile, QString* error)
{
    const QString campaignPath = campaignFile.isEmpty()
                                     ? QDir(PlatformPaths::defaultPath(QStringLiteral("config")))
                                           .filePath(QStringLiteral("esasCampaign.json"))
                                     : campaignFile;
    QFile campaignJson(campaignPath);
    if (!campaignJson.open(QIODevice::ReadOnly)) {
        // A missing configuration file falls back to the default bound. A campaign file named on
        // the command line must be readable.
        if (!campaignFile.isEmpty()) {
            *error = QStringLiteral("cannot read the campaign file %1: %2")
                         .arg(campaignFile, campaignJson.errorString());
            return std::nullopt;
        }
        return EffortGapBound::defaultSeconds;
    }
    const std::optional<int> bound = EffortGapBound::ofCampaignJson(campaignJson.readAll(), error);
    if (!bound) {
        *error = campaignPath + QStringLiteral(": ") + *error;
        return std::nullopt;
    }
    return *bound;
}
