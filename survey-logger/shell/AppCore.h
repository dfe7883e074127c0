#pragma once

#include <memory>
#include <QObject>
#include <QSet>
#include <QString>

class AcquisitionControl;
class AppSettings;
class DwcaExchange;
class PublicationSettings;
class CountdownTimer;
class DataExchange;
class DayOnMap;
class EsasExchange;
class FixWatch;
class ArchiveExchange;
class DayReportExchange;
class GisExchange;
class DistanceExchange;
class DiagnosticLog;
class EntryConfiguration;
class GeoJsonParser;
class GridDataModel;
class GridProblemCheck;
class EntrySession;
class HotkeyEngine;
class MapHandler;
class ObservationDatabase;
class ObservationExporter;
class ObservationImporter;
class ObservationForm;
class ObservationLifecycle;
class ObservationModel;
class ObservationUpdater;
class TrackLogger;
class NetworkPanel;
class PaletteSwitch;
class PeriodicTasks;
class SerialPortPanel;
class SettingsEditor;
class SpeciesValidator;
class SurveyFieldsKeeper;
class SurveyForm;

// Every core object of the logger, made once and wired together. The views reach
// them through the names that publish() lists; tests use them directly.
class AppCore : public QObject
{
    Q_OBJECT

public:
    // The database lies below offlineStoragePath; settings in the user's store, or in
    // settingsFile when one is given. The map hub is the one the views are given: its
    // position side and map configuration are handed to the objects that use them.
    AppCore(MapHandler& map, const QString& offlineStoragePath,
            const QString& settingsFile = QString());
    ~AppCore();

    // The objects under the names the views use.
    QList<QPair<QString, QObject*>> published();

    // The main window's start-up work, in order: database, sample configuration,
    // map configuration, configuration files, timers.
    Q_INVOKABLE void runStartupWork();

    AppSettings& settings() { return *m_settings; }
    DiagnosticLog& log() { return *m_log; }
    ObservationDatabase& database() { return *m_database; }
    EntrySession& session() { return *m_session; }
    EntryConfiguration& configuration() { return *m_configuration; }
    ObservationForm& userFields() { return *m_userFields; }
    SurveyForm& surveyFields() { return *m_surveyFields; }
    ObservationForm& editUserFields() { return *m_editUserFields; }
    SurveyForm& editSurveyFields() { return *m_editSurveyFields; }
    ObservationForm& editMultipleUserFields() { return *m_editMultipleUserFields; }
    SurveyForm& editMultipleSurveyFields() { return *m_editMultipleSurveyFields; }
    SpeciesValidator& speciesValidator() { return *m_speciesValidator; }
    CountdownTimer& countdown() { return *m_countdown; }
    AcquisitionControl& acquisition() { return *m_acquisition; }
    PeriodicTasks& periodicTasks() { return *m_periodicTasks; }
    ObservationModel& observations() { return *m_observations; }
    ObservationLifecycle& lifecycle() { return *m_lifecycle; }
    HotkeyEngine& hotkeyEngine() { return *m_hotkeyEngine; }
    TrackLogger& trackLogger() { return *m_trackLogger; }
    DataExchange& dataExchange() { return *m_dataExchange; }
    EsasExchange& esasExchange() { return *m_esasExchange; }
    DwcaExchange& dwcaExchange() { return *m_dwcaExchange; }
    GisExchange& gisExchange() { return *m_gisExchange; }
    DistanceExchange& distanceExchange() { return *m_distanceExchange; }
    ArchiveExchange& archiveExchange() { return *m_archiveExchange; }
    DayReportExchange& dayReport() { return *m_dayReport; }
    GridDataModel& grid() { return *m_grid; }
    ObservationUpdater& updater() { return *m_updater; }
    SettingsEditor& settingsEditor() { return *m_settingsEditor; }
    SerialPortPanel& serialPortPanel() { return *m_serialPanel; }
    NetworkPanel& networkPanel() { return *m_networkPanel; }
    GeoJsonParser& geoJsonParser() { return *m_geoJsonParser; }
    DayOnMap& dayOnMap() { return *m_dayOnMap; }
    PaletteSwitch& paletteSwitch() { return *m_paletteSwitch; }

private:
    void wire();
    // Record numbers go on from the highest stored one when the settings file is behind
    // (the program ended before it caught up).
    void takeRecordNumberOn();
    // The rows were cleared or imported: the counter continues after the highest stored
    // number, and an observation under entry takes its number when it is stored.
    void handOffRecordNumbers();
    void pushMapConfiguration();
    void reportFolderWithoutTiles();
    // The review grid's data checks with the bounds file and species list of the moment.
    GridProblemCheck makeProblemCheck() const;

    MapHandler& m_map;
    QSet<QString> m_foldersReportedEmpty;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<DiagnosticLog> m_log;
    std::unique_ptr<ObservationDatabase> m_database;
    std::unique_ptr<EntrySession> m_session;
    std::unique_ptr<EntryConfiguration> m_configuration;
    std::unique_ptr<ObservationForm> m_userFields, m_editUserFields, m_editMultipleUserFields;
    std::unique_ptr<SurveyForm> m_surveyFields, m_editSurveyFields, m_editMultipleSurveyFields;
    std::unique_ptr<FixWatch> m_fixWatch;
    std::unique_ptr<SpeciesValidator> m_speciesValidator;
    std::unique_ptr<ObservationModel> m_observations;
    std::unique_ptr<ObservationLifecycle> m_lifecycle;
    std::unique_ptr<HotkeyEngine> m_hotkeyEngine;
    std::unique_ptr<TrackLogger> m_trackLogger;
    std::unique_ptr<ObservationExporter> m_exporter;
    std::unique_ptr<ObservationImporter> m_importer;
    std::unique_ptr<DataExchange> m_dataExchange;
    std::unique_ptr<EsasExchange> m_esasExchange;
    std::unique_ptr<PublicationSettings> m_publication;
    std::unique_ptr<DwcaExchange> m_dwcaExchange;
    std::unique_ptr<GisExchange> m_gisExchange;
    std::unique_ptr<DistanceExchange> m_distanceExchange;
    std::unique_ptr<ArchiveExchange> m_archiveExchange;
    std::unique_ptr<DayReportExchange> m_dayReport;
    std::unique_ptr<GridDataModel> m_grid;
    std::unique_ptr<ObservationUpdater> m_updater;
    std::unique_ptr<CountdownTimer> m_countdown;
    std::unique_ptr<AcquisitionControl> m_acquisition;
    std::unique_ptr<PeriodicTasks> m_periodicTasks;
    std::unique_ptr<SettingsEditor> m_settingsEditor;
    std::unique_ptr<SerialPortPanel> m_serialPanel;
    std::unique_ptr<NetworkPanel> m_networkPanel;
    std::unique_ptr<GeoJsonParser> m_geoJsonParser;
    std::unique_ptr<SurveyFieldsKeeper> m_surveyKeeper;
    std::unique_ptr<DayOnMap> m_dayOnMap;
    std::unique_ptr<PaletteSwitch> m_paletteSwitch;
};
