/*
 * Builds and owns the application's objects, connects their signals, publishes them by name and
 * runs the start-up work. The constructor creates each object after the ones it takes by
 * reference, ending with wire(), so every connection finds both ends alive. published() hands out
 * non-owning pointers keyed by name. runStartupWork is meant to run after construction: it
 * initialises the database, catches up the record number, installs sample files, pushes map
 * settings, loads lists and today's rows, and only then starts the timers. Later signals re-derive
 * record numbers, the problem check and notices about empty tile folders.
 */
#include "AppCore.h"

#include "AcquisitionControl.h"
#include "CountdownTimer.h"
#include "entry/ArchiveExchange.h"
#include "entry/DataExchange.h"
#include "entry/DayOnMap.h"
#include "entry/DayReportExchange.h"
#include "entry/DistanceExchange.h"
#include "entry/DwcaExchange.h"
#include "entry/EntryConfiguration.h"
#include "entry/EntrySession.h"
#include "entry/EsasExchange.h"
#include "entry/FixWatch.h"
#include "entry/GisExchange.h"
#include "entry/GridDataModel.h"
#include "entry/GridProblemCheck.h"
#include "entry/HotkeyEngine.h"
#include "entry/ObservationForm.h"
#include "entry/ObservationLifecycle.h"
#include "entry/ObservationModel.h"
#include "entry/ObservationUpdater.h"
#include "entry/SpeciesValidator.h"
#include "entry/SurveyFieldsKeeper.h"
#include "entry/SurveyForm.h"
#include "entry/TextFormats.h"
#include "entry/TrackLogger.h"
#include "exchange/checks/DataCheck.h"
#include "exchange/csv/ObservationExporter.h"
#include "exchange/csv/ObservationImporter.h"
#include "map/GeoJsonParser.h"
#include "map/MapHandler.h"
#include "NetworkPanel.h"
#include "PaletteSwitch.h"
#include "PeriodicTasks.h"
#include "SampleConfigInstaller.h"
#include "SerialPortPanel.h"
#include "SettingsEditor.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/PlatformPaths.h"
#include "store/PublicationSettings.h"
#include "store/RecordCounter.h"

AppCore::AppCore(MapHandler& map, const QString& offlineStoragePath, const QString& settingsFile)
    : m_map(map)
{
    // A single connection value is handed to the diagnostic log, the observation database and the
    // exporter, all built from the same offline storage path.
    const DatabaseConnection connection(offlineStoragePath);
    // An empty settingsFile picks AppSettings' default constructor. Any other value makes the
    // settings read from that file.
    m_settings = settingsFile.isEmpty() ? std::make_unique<AppSettings>()
                                        : std::make_unique<AppSettings>(settingsFile);
    // The log is created before the database because the database takes it by reference.
    m_log = std::make_unique<DiagnosticLog>(connection);
    m_database = std::make_unique<ObservationDatabase>(connection, *m_log);
    m_session = std::make_unique<EntrySession>();
    m_configuration = std::make_unique<EntryConfiguration>(*m_settings, *m_log);
    // The entry form, the edit form and the edit-multiple form come as pairs. The first argument
    // is false only for the entry pair.
    m_userFields = std::make_unique<ObservationForm>(false, *m_session);
    m_surveyFields = std::make_unique<SurveyForm>(false, *m_session);
    m_editUserFields = std::make_unique<ObservationForm>(true, *m_session);
    m_editSurveyFields = std::make_unique<SurveyForm>(true, *m_session);
    m_editMultipleUserFields = std::make_unique<ObservationForm>(true, *m_session);
    m_editMultipleSurveyFields = std::make_unique<SurveyForm>(true, *m_session);
    m_speciesValidator =
        std::make_unique<SpeciesValidator>(*m_configuration, *m_session, *m_userFields,
                                           *m_editUserFields, *m_editMultipleUserFields, *m_log);
    m_observations = std::make_unique<ObservationModel>();
    // The lifecycle needs the validator, database, model and the map's position hub, so it comes
    // after all of them.
    m_lifecycle = std::make_unique<ObservationLifecycle>(ObservationLifecycle::Parts{
        *m_settings, *m_session, *m_userFields, *m_surveyFields, *m_configuration,
        *m_speciesValidator, *m_database, *m_observations, map.position(), *m_log});
    m_hotkeyEngine = std::make_unique<HotkeyEngine>(
        HotkeyEngine::Parts{*m_configuration, *m_session, *m_userFields, *m_surveyFields,
                            *m_speciesValidator, *m_lifecycle, *m_log});
    m_trackLogger = std::make_unique<TrackLogger>(
        TrackLogger::Parts{*m_settings, *m_session, *m_surveyFields, *m_userFields, *m_database,
                           map.position(), *m_log});
    m_exporter = std::make_unique<ObservationExporter>(connection, *m_log, *m_settings);
    // The importer takes the exporter, so the exporter is built first.
    m_importer = std::make_unique<ObservationImporter>(*m_database, *m_log, *m_exporter);
    m_grid = std::make_unique<GridDataModel>(*m_database);
    m_dataExchange = std::make_unique<DataExchange>(
        DataExchange::Parts{*m_database, *m_exporter, *m_importer, *m_observations, *m_lifecycle,
                            *m_grid, *m_trackLogger, *m_log});
    // Several exchanges get the same "config" path under the platform's default location.
    m_esasExchange = std::make_unique<EsasExchange>(EsasExchange::Parts{
        *m_database, *m_settings, *m_log, PlatformPaths::defaultPath(QStringLiteral("config"))});
    // The data set description lies beside the settings: in their file where one is given.
    m_publication = settingsFile.isEmpty() ? std::make_unique<PublicationSettings>()
                                           : std::make_unique<PublicationSettings>(settingsFile);
    m_dwcaExchange = std::make_unique<DwcaExchange>(
        DwcaExchange::Parts{*m_database, *m_settings, *m_publication, *m_log,
                            PlatformPaths::defaultPath(QStringLiteral("config"))});
    m_gisExchange = std::make_unique<GisExchange>(GisExchange::Parts{
        *m_database, *m_settings, *m_log, PlatformPaths::defaultPath(QStringLiteral("config"))});
    m_distanceExchange = std::make_unique<DistanceExchange>(DistanceExchange::Parts{
        *m_database, *m_settings, *m_log, PlatformPaths::defaultPath(QStringLiteral("config"))});
    m_archiveExchange =
        std::make_unique<ArchiveExchange>(ArchiveExchange::Parts{*m_database, *m_settings, *m_log});
    m_updater = std::make_unique<ObservationUpdater>(ObservationUpdater::Parts{
        *m_editSurveyFields, *m_editUserFields, *m_editMultipleSurveyFields,
        *m_editMultipleUserFields, *m_grid, *m_database, *m_observations, *m_lifecycle, *m_session,
        *m_speciesValidator, *m_log});
    m_countdown = std::make_unique<CountdownTimer>(*m_settings, *m_log);
    // No QObject parent is given; the unique_ptr alone owns this object.
    m_acquisition = std::make_unique<AcquisitionControl>(*m_settings, *m_session, map.position());
    // The countdown runs from the moment the survey mode is chosen.
    connect(m_acquisition.get(), &AcquisitionControl::modeChosen, m_countdown.get(),
            &CountdownTimer::start);
    m_periodicTasks = std::make_unique<PeriodicTasks>(*m_settings, map.position());
    m_fixWatch = std::make_unique<FixWatch>(
        FixWatch::Parts{*m_settings, map.position(), *m_surveyFields, *m_session, *m_log});
    m_settingsEditor = std::make_unique<SettingsEditor>(*m_settings, map.configuration(),
                                                        *m_configuration, *m_log);
    m_serialPanel = std::make_unique<SerialPortPanel>(*m_settings);
    m_geoJsonParser = std::make_unique<GeoJsonParser>(*m_log);
    m_dayReport = std::make_unique<DayReportExchange>(
        DayReportExchange::Parts{*m_database, *m_settings, *m_log, *m_geoJsonParser,
                                 PlatformPaths::defaultPath(QStringLiteral("config"))});
    m_networkPanel = std::make_unique<NetworkPanel>(*m_settings);
    m_surveyKeeper = std::make_unique<SurveyFieldsKeeper>(*m_surveyFields, *m_settings,
                                                          *m_configuration, *m_log);
    m_dayOnMap = std::make_unique<DayOnMap>(DayOnMap::Parts{*m_lifecycle, *m_trackLogger});
    m_paletteSwitch = std::make_unique<PaletteSwitch>(*m_settings);
    // Runs last, once every member it connects has been created.
    wire();
}

// Defaulted here, where each owned type's header is included, so the unique_ptr members can
// destroy complete types.
AppCore::~AppCore() = default;

void AppCore::wire()
{
    // In Automatic, every fix chooses the colour scheme for the sun there.
    QObject::connect(&m_map, &MapHandler::currentPositionChanged, m_paletteSwitch.get(), [this] {
        // Positions without a fix are ignored, so the palette only follows real fixes.
        if (m_map.hasFix()) {
            m_paletteSwitch->followFix(m_map.currentPosition());
        }
    });
    QObject::connect(m_lifecycle.get(), &ObservationLifecycle::hotkeyModeRequested,
                     m_hotkeyEngine.get(), &HotkeyEngine::setHotkeyMode);
    QObject::connect(m_periodicTasks.get(), &PeriodicTasks::trackPointDue, m_trackLogger.get(),
                     &TrackLogger::submitTrackPoint);
    QObject::connect(m_configuration.get(), &EntryConfiguration::optionalFieldsJsonChanged,
                     m_grid.get(),
                     [this] { m_grid->setOptionalFields(m_configuration->optionalFieldsJson()); });
    // The grid receives a factory instead of a finished check. Each call therefore rereads
    // dataChecks.json and the current fix-age and species-list settings.
    m_grid->setProblemCheck([this] { return makeProblemCheck(); });
    QObject::connect(m_grid.get(), &GridDataModel::problemCheckFailed, m_log.get(),
                     [this](const QString& error) {
                         m_log->logger(QStringLiteral("WARNING"),
                                       QStringLiteral("Problems filter: ") + error);
                     });
    // Clearing or importing replaces the rows: the record numbers go on after the highest
    // stored, and track points wait while an import fills the table.
    QObject::connect(m_database.get(), &ObservationDatabase::dataCleared, m_settings.get(),
                     [this] { handOffRecordNumbers(); });
    QObject::connect(m_dataExchange.get(), &DataExchange::importFinished, m_settings.get(),
                     [this] { handOffRecordNumbers(); });
    // The held flag follows importing both ways: set when an import starts, cleared when it ends.
    QObject::connect(m_dataExchange.get(), &DataExchange::importingChanged, m_trackLogger.get(),
                     [this] { m_trackLogger->setHeld(m_dataExchange->importing()); });
    // A chosen tile folder without tiles shows the built-in world map; said once per folder,
    // while the tile-cache view is the basemap (not over a tile package or MBTiles file).
    QObject::connect(&m_map.configuration(), &MapConfiguration::tileFolderSet, m_log.get(),
                     [this] { reportFolderWithoutTiles(); });
    QObject::connect(m_settings.get(), &AppSettings::useTPKChanged, m_log.get(),
                     [this] { reportFolderWithoutTiles(); });
    QObject::connect(m_settings.get(), &AppSettings::useMBTilesChanged, m_log.get(),
                     [this] { reportFolderWithoutTiles(); });
    // A tile package or MBTiles file that cannot be read is a warning in the status line;
    // the view shows the built-in world map instead.
    QObject::connect(
        &m_map.configuration(), &MapConfiguration::basemapFailed, m_log.get(),
        [this](const QString& message) { m_log->logger(QStringLiteral("WARNING"), message); });
    // What the network receiver has to say (AIS left aside, a lost TCP server) goes to the log.
    QObject::connect(m_networkPanel.get(), &NetworkPanel::notice, m_log.get(),
                     &DiagnosticLog::logger);
    // Rebuilt lists keep each form's selection while its text is still offered.
    for (ObservationForm* form :
         {m_userFields.get(), m_editUserFields.get(), m_editMultipleUserFields.get()}) {
        // The form is the receiver, so the connection ends if that form is destroyed first. The
        // lambda captures raw pointers, not the unique_ptrs.
        QObject::connect(m_configuration.get(), &EntryConfiguration::listsRebuilt, form,
                         [form, config = m_configuration.get()] { form->keepSelections(*config); });
    }
    for (SurveyForm* form :
         {m_surveyFields.get(), m_editSurveyFields.get(), m_editMultipleSurveyFields.get()}) {
        QObject::connect(m_configuration.get(), &EntryConfiguration::listsRebuilt, form,
                         [form, config = m_configuration.get()] { form->keepSelections(*config); });
    }
}

// The built-in bounds are used when the file cannot be read. Either way the fix age is then
// overwritten from the settings. Example: a fixAgeLimit of 30 gives fixAgeSeconds 30, whatever the
// file said.
GridProblemCheck AppCore::makeProblemCheck() const
{
    QString error;
    std::optional<DataCheckBounds> bounds = DataCheckBounds::fromFile(
        PlatformPaths::defaultPath(QStringLiteral("config/dataChecks.json")), &error);
    if (!bounds) {
        m_log->logger(QStringLiteral("WARNING"), QStringLiteral("Problems filter: ") + error +
                                                     QStringLiteral("; the built-in bounds apply"));
        bounds = DataCheckBounds();
    }
    bounds->fixAgeSeconds = m_settings->fixAgeLimit();
    // The check gets the database file path, not the open connection, along with the species codes
    // read from the validation list.
    return GridProblemCheck(m_database->connection().filePath(), *bounds,
                            DataCheck::speciesCodesOf(m_settings->speciesValidationListFilename()));
}

// Reports at most once per folder for the life of this object. It stays silent while a tile
// package or MBTiles file is the basemap, when the folder holds tiles, or when it is the built-in
// tile folder. Example: choosing the same empty folder twice logs only the first time.
void AppCore::reportFolderWithoutTiles()
{
    const MapConfiguration& map = m_map.configuration();
    const QString folder = map.tileFolder();
    if (m_settings->useTPK() || m_settings->useMBTiles() || map.holdsTiles() ||
        folder == MapConfiguration::builtInTileFolder() ||
        m_foldersReportedEmpty.contains(folder)) {
        return;
    }
    // The folder is remembered before logging, so a reentrant trigger cannot report it twice.
    m_foldersReportedEmpty.insert(folder);
    m_log->logger(QStringLiteral("INFO"), QStringLiteral("No map tiles found in ") + folder +
                                              QStringLiteral(": the world map is shown"));
}

// The pairs point at objects this AppCore keeps owning; the receiver must not delete them or
// outlive it.
QList<QPair<QString, QObject*>> AppCore::published()
{
    return {
        {QStringLiteral("appCore"), this},
        {QStringLiteral("appSettings"), m_settings.get()},
        {QStringLiteral("diagnosticLog"), m_log.get()},
        {QStringLiteral("observationDatabase"), m_database.get()},
        {QStringLiteral("entrySession"), m_session.get()},
        {QStringLiteral("entryConfiguration"), m_configuration.get()},
        {QStringLiteral("userFieldsForm"), m_userFields.get()},
        {QStringLiteral("surveyFieldsForm"), m_surveyFields.get()},
        {QStringLiteral("editUserFieldsForm"), m_editUserFields.get()},
        {QStringLiteral("editSurveyFieldsForm"), m_editSurveyFields.get()},
        {QStringLiteral("editMultipleUserFieldsForm"), m_editMultipleUserFields.get()},
        {QStringLiteral("editMultipleSurveyFieldsForm"), m_editMultipleSurveyFields.get()},
        {QStringLiteral("speciesValidator"), m_speciesValidator.get()},
        {QStringLiteral("hotkeyEngine"), m_hotkeyEngine.get()},
        {QStringLiteral("observationLifecycle"), m_lifecycle.get()},
        {QStringLiteral("observationModel"), m_observations.get()},
        {QStringLiteral("trackLogger"), m_trackLogger.get()},
        {QStringLiteral("dataExchange"), m_dataExchange.get()},
        {QStringLiteral("esasExchange"), m_esasExchange.get()},
        {QStringLiteral("dwcaExchange"), m_dwcaExchange.get()},
        {QStringLiteral("gisExchange"), m_gisExchange.get()},
        {QStringLiteral("distanceExchange"), m_distanceExchange.get()},
        {QStringLiteral("archiveExchange"), m_archiveExchange.get()},
        {QStringLiteral("dayReport"), m_dayReport.get()},
        {QStringLiteral("gridDataModel"), m_grid.get()},
        {QStringLiteral("observationUpdater"), m_updater.get()},
        {QStringLiteral("countdown"), m_countdown.get()},
        {QStringLiteral("acquisition"), m_acquisition.get()},
        {QStringLiteral("periodicTasks"), m_periodicTasks.get()},
        {QStringLiteral("fixWatch"), m_fixWatch.get()},
        {QStringLiteral("settingsEditor"), m_settingsEditor.get()},
        {QStringLiteral("serialPortPanel"), m_serialPanel.get()},
        {QStringLiteral("networkPanel"), m_networkPanel.get()},
        {QStringLiteral("geoJsonParser"), m_geoJsonParser.get()},
        {QStringLiteral("dayOnMap"), m_dayOnMap.get()},
        {QStringLiteral("paletteSwitch"), m_paletteSwitch.get()},
    };
}

// The order matters. The record number is read only after dbInit, and the timers start only after
// the lists, observations and today's grid rows have been loaded.
void AppCore::runStartupWork()
{
    // Initialisation logs its own failures; the rest of the start-up goes on
    // without a database, each later operation reporting its own failure.
    m_database->dbInit();
    // Any failure here is only logged; start-up goes on.
    takeRecordNumberOn();
    QString problem;
    const QStringList installed =
        SampleConfigInstaller::installIfMissing(PlatformPaths::defaultFolder(), &problem);
    // A reported problem takes precedence over the list of installed files. The info line appears
    // only when something was actually installed.
    if (!problem.isEmpty()) {
        m_log->logger(QStringLiteral("ERROR"),
                      QStringLiteral("error installing the sample configuration: ") + problem);
    } else if (!installed.isEmpty()) {
        m_log->logger(QStringLiteral("INFO"),
                      QStringLiteral("Installed the sample configuration in ") +
                          PlatformPaths::defaultFolder());
    }
    // The map receives its paths and radii from the settings before the configuration lists are
    // loaded.
    pushMapConfiguration();
    m_configuration->loadAll();
    // The survey conditions come back once their drop-downs offer the stored values.
    m_surveyKeeper->restore();
    m_lifecycle->getAllObservations();
    // The parts of today's date are joined with dashes into one ISO 8601 day, which both grid
    // calls use.
    const QString today = TextFormats::getTodayISO8601().join(QLatin1Char('-'));
    m_grid->setEditDataInputModel(today);
    m_grid->getAllData(today);
    m_map.configuration().replaceGeoJsonFile(m_settings->geoJSONFilename());
    // The periodic tasks and the fix watch start last, once the data they work on is in place.
    m_periodicTasks->start();
    m_fixWatch->start();
}

// Brings the stored record counter up to the rows already in the database at start-up. A read
// error is logged and otherwise ignored.
void AppCore::takeRecordNumberOn()
{
    const StoreResult read = RecordCounter(*m_settings, *m_database).catchUpWithRecentRows();
    if (!read.ok()) {
        m_log->logger(QStringLiteral("ERROR"),
                      QStringLiteral("error reading the last record number: ") + read.error());
    }
}

// After rows are cleared or imported, numbering continues after the highest stored record. The
// lifecycle then drops the number it holds, even when the read failed.
void AppCore::handOffRecordNumbers()
{
    const StoreResult read = RecordCounter(*m_settings, *m_database).continueAfterStored();
    if (!read.ok()) {
        m_log->logger(QStringLiteral("ERROR"),
                      QStringLiteral("error reading the last record number: ") + read.error());
    }
    m_lifecycle->dropRecordNumber();
}

// Copies the map-related settings into the map configuration: tile package, MBTiles file, tile
// folder, marker size and four buffer radii.
void AppCore::pushMapConfiguration()
{
    MapConfiguration& map = m_map.configuration();
    map.setTilePackagePath(m_settings->tilePackageFilename());
    map.setMbtilesPath(m_settings->mbtilesFilename());
    map.setTilePath(m_settings->tileFolderName());
    map.setMaxMarkerSize(m_settings->maxMarkerSize());
    const int radii[] = {m_settings->bufferOneRadius(), m_settings->bufferTwoRadius(),
                         m_settings->bufferThreeRadius(), m_settings->bufferFourRadius()};
    // Ring indices 0 to 3 match buffers one to four in the array's order.
    for (int ring = 0; ring < 4; ++ring) {
        map.setBufferRadius(ring, radii[ring]);
    }
}
