/*
 * Turns one date of a survey database into a saved HTML report and returns the first failure it
 * meets as a StoreResult. write checks that the database file exists, reads the day, and stops
 * when the date has no rows. It then runs the data checks over that single date and draws the map
 * on the options' basemap, or on the built-in tile folder. Finally it hands pointers into its
 * locals and options to DayReportHtml to build the page. The static basemap helpers are separate
 * from write: they only choose and open a tile source from the settings, with fallbacks.
 */
#include "DayReport.h"

#include "DayReportHtml.h"
#include "DayReportReader.h"
#include "exchange/checks/DataCheck.h"
#include "map/MapConfiguration.h"
#include "store/AppSettings.h"

#include <FolderTileSource.h>
#include <MbtilesFile.h>
#include <MbtilesTileSource.h>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <TilePackage.h>
#include <TilePackageTileSource.h>

namespace {

// Picks the reader by extension: a name ending ".mbtiles", in any case, opens as MBTiles, and
// anything else opens as a tile package. A package is also refused unless its scheme is Web
// Mercator. The error text is dropped; a null result just lets the caller fall back.
std::shared_ptr<const TileSource> packageSource(const QString& path)
{
    QString error;
    if (path.endsWith(QLatin1String(".mbtiles"), Qt::CaseInsensitive)) {
        std::shared_ptr<const MbtilesFile> file = MbtilesFile::open(path, &error);
        return file ? std::make_shared<MbtilesTileSource>(file) : nullptr;
    }
    std::shared_ptr<const TilePackage> package = TilePackage::open(path, &error);
    if (!package || !package->scheme().isWebMercator()) {
        return nullptr;
    }
    return std::make_shared<TilePackageTileSource>(package);
}

} // namespace

DayReport::DayReport(Options options) : m_options(std::move(options)) {}

DayReport::BasemapChoice DayReport::BasemapChoice::of(const AppSettings& settings)
{
    // With MBTiles chosen, usePackage is forced true and packageFile carries the MBTiles name, so
    // basemapOf handles both kinds of file the same way.
    if (settings.useMBTiles()) {
        return {true, settings.mbtilesFilename(), settings.tileFolderName()};
    }
    return {settings.useTPK(), settings.tilePackageFilename(), settings.tileFolderName()};
}

std::shared_ptr<const TileSource> DayReport::basemapOf(const BasemapChoice& choice)
{
    if (choice.usePackage && !choice.packageFile.isEmpty()) {
        if (std::shared_ptr<const TileSource> package = packageSource(choice.packageFile)) {
            return package;
        }
    }
    // Also reached when a package is chosen but cannot be opened. A folder counts only when it
    // holds at least one tile; otherwise the built-in folder follows.
    if (!choice.tileFolder.isEmpty()) {
        auto folder = std::make_shared<FolderTileSource>(choice.tileFolder);
        if (folder->tileCount() > 0) {
            return folder;
        }
    }
    return std::make_shared<FolderTileSource>(MapConfiguration::builtInTileFolder());
}

StoreResult DayReport::write(const QString& databaseFile, const QString& outFile) const
{
    if (!QFileInfo(databaseFile).isFile()) {
        return StoreResult::failure(QStringLiteral("there is no database file ") + databaseFile);
    }
    const StoreValue<DayReportData> data =
        DayReportReader(m_options.date, m_options.gapSeconds).read(databaseFile);
    if (!data.ok()) {
        return data.result();
    }
    // A readable database with nothing on the date is reported as a failure rather than written as
    // an empty report.
    if (data.value().rows == 0) {
        return StoreResult::failure(QStringLiteral("no track points or sightings on %1 in %2")
                                        .arg(m_options.date, databaseFile));
    }
    const StoreValue<QList<DataCheck::Finding>> findings =
        DataCheck(m_options.checkBounds, m_options.validSpecies)
            .run(databaseFile, m_options.date, m_options.date);
    if (!findings.ok()) {
        return findings.result();
    }
    // An options object without a basemap still gets a map, drawn over the built-in tile folder.
    const std::shared_ptr<const TileSource> basemap =
        m_options.basemap
            ? m_options.basemap
            : std::make_shared<FolderTileSource>(MapConfiguration::builtInTileFolder());
    const MapPicture picture =
        DayReportMap(*basemap, m_options.areas).draw(data.value(), m_options.mapSize);

    DayReportHtml::Content content;
    // content holds pointers to data and to m_options.names, and both live until write returns.
    // The page is built from them before then.
    content.data = &data.value();
    content.mapSvg = DayReportMap::svgOf(picture);
    content.names = &m_options.names;
    content.validSpecies = m_options.validSpecies;
    content.findings = findings.value();
    content.version = m_options.version;
    content.databaseFile = QFileInfo(databaseFile).absoluteFilePath();
    content.madeAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    // Written under a temporary name beside the file and renamed once complete.
    QSaveFile file(outFile);
    if (!file.open(QIODevice::WriteOnly)) {
        return StoreResult::failure(
            QStringLiteral("cannot write %1: %2").arg(outFile, file.errorString()));
    }
    file.write(DayReportHtml::document(content).toUtf8());
    if (!file.commit()) {
        return StoreResult::failure(
            QStringLiteral("cannot write %1: %2").arg(outFile, file.errorString()));
    }
    return StoreResult();
}
