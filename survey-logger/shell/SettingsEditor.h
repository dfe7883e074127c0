#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

class AppSettings;
class DiagnosticLog;
class EntryConfiguration;
class MapConfiguration;
class SerialPortManager;
class UdpTcpHandler;

// What the Settings dialog edits. Pickers, the basemap choice and the location-source
// choice take effect at once; the numeric fields keep pending values (each changed
// only by acceptable input) and the check boxes pending states, which apply() writes
// with everything else, in its fixed order, when the user presses OK. What the dialog
// left without OK is dropped by discardEdits(): the pending values and check boxes go
// back to the stored settings.
class SettingsEditor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString shortcutsFile READ shortcutsFile NOTIFY pathsChanged)
    Q_PROPERTY(QString userListsFile READ userListsFile NOTIFY pathsChanged)
    Q_PROPERTY(QString optionalFieldsFile READ optionalFieldsFile NOTIFY pathsChanged)
    Q_PROPERTY(QString helpFieldsFile READ helpFieldsFile NOTIFY pathsChanged)
    Q_PROPERTY(QString speciesCodeMapFile READ speciesCodeMapFile NOTIFY pathsChanged)
    Q_PROPERTY(QString speciesValidationListFile READ speciesValidationListFile NOTIFY pathsChanged)
    Q_PROPERTY(QString exportDir READ exportDir NOTIFY pathsChanged)
    Q_PROPERTY(QString tilePackageFile READ tilePackageFile NOTIFY pathsChanged)
    Q_PROPERTY(QString tileFolder READ tileFolder NOTIFY pathsChanged)
    Q_PROPERTY(QString mbtilesFile READ mbtilesFile NOTIFY pathsChanged)
    Q_PROPERTY(QString geoJsonFile READ geoJsonFile NOTIFY pathsChanged)
    Q_PROPERTY(QString timerSoundFile READ timerSoundFile NOTIFY pathsChanged)
    // The choices by the names of their enumerators ("TilePackage", "SerialGps", ...).
    Q_PROPERTY(QString basemap READ basemapName NOTIFY basemapChanged)
    Q_PROPERTY(QString locationSource READ locationSourceName NOTIFY locationSourceChanged)
    Q_PROPERTY(bool serialPanelShown READ serialPanelShown NOTIFY locationSourceChanged)
    Q_PROPERTY(bool networkPanelShown READ networkPanelShown NOTIFY locationSourceChanged)
    Q_PROPERTY(
        bool playTimerSound READ playTimerSound WRITE setPlayTimerSound NOTIFY checkBoxesChanged)
    Q_PROPERTY(bool drawMapTrack READ drawMapTrack WRITE setDrawMapTrack NOTIFY checkBoxesChanged)
    Q_PROPERTY(int trackLogInterval READ trackLogInterval NOTIFY pendingChanged)
    Q_PROPERTY(double fixHdopLimit READ fixHdopLimit NOTIFY pendingChanged)
    Q_PROPERTY(int fixAgeLimit READ fixAgeLimit NOTIFY pendingChanged)
    Q_PROPERTY(int startTimerSeconds READ startTimerSeconds NOTIFY pendingChanged)
    Q_PROPERTY(QVariantList bufferRadii READ bufferRadii NOTIFY pendingChanged)
    Q_PROPERTY(int maxMarkerSize READ maxMarkerSize NOTIFY pendingChanged)
    // The programme archive: this installation's station id and the connection string.
    Q_PROPERTY(QString stationId READ stationId NOTIFY pendingChanged)
    Q_PROPERTY(QString archiveConnection READ archiveConnection NOTIFY pendingChanged)
    // Why the connection string typed last cannot be kept; empty when it can.
    Q_PROPERTY(QString archiveConnectionProblem READ archiveConnectionProblem NOTIFY pendingChanged)

public:
    enum Basemap
    {
        TilePackage,
        Tiles,
        NoMap,
        MBTiles
    };
    Q_ENUM(Basemap)
    enum LocationSource
    {
        SerialGps,
        NetworkStream,
        Internal
    };
    Q_ENUM(LocationSource)
    // The pickers, by what they pick.
    enum Picker
    {
        HotkeysFile,
        UserListsFile,
        OptionalFieldsFile,
        HelpFieldsFile,
        SpeciesCodeMapFile,
        SpeciesValidationListFile,
        ExportFolder,
        TilePackageFile,
        TileFolder,
        GeoJsonFile,
        TimerSoundFile,
        MbtilesFile
    };
    Q_ENUM(Picker)

    SettingsEditor(AppSettings& settings, MapConfiguration& map, EntryConfiguration& configuration,
                   DiagnosticLog& log, QObject* parent = nullptr);

    QString shortcutsFile() const { return m_paths.value(HotkeysFile); }
    QString userListsFile() const { return m_paths.value(UserListsFile); }
    QString optionalFieldsFile() const { return m_paths.value(OptionalFieldsFile); }
    QString helpFieldsFile() const { return m_paths.value(HelpFieldsFile); }
    QString speciesCodeMapFile() const { return m_paths.value(SpeciesCodeMapFile); }
    QString speciesValidationListFile() const { return m_paths.value(SpeciesValidationListFile); }
    QString exportDir() const { return m_paths.value(ExportFolder); }
    QString tilePackageFile() const { return m_paths.value(TilePackageFile); }
    QString tileFolder() const { return m_paths.value(TileFolder); }
    QString mbtilesFile() const { return m_paths.value(MbtilesFile); }
    QString geoJsonFile() const { return m_paths.value(GeoJsonFile); }
    QString timerSoundFile() const { return m_paths.value(TimerSoundFile); }
    Basemap basemap() const { return m_basemap; }
    LocationSource locationSource() const { return m_source; }
    QString basemapName() const;
    QString locationSourceName() const;
    bool serialPanelShown() const { return m_serialPanelShown; }
    bool networkPanelShown() const { return m_networkPanelShown; }
    bool playTimerSound() const { return m_playTimerSound; }
    void setPlayTimerSound(bool on);
    bool drawMapTrack() const { return m_drawMapTrack; }
    void setDrawMapTrack(bool on);
    int trackLogInterval() const { return m_trackLogInterval; }
    double fixHdopLimit() const { return m_fixHdopLimit; }
    int fixAgeLimit() const { return m_fixAgeLimit; }
    int startTimerSeconds() const { return m_startTimerSeconds; }
    QVariantList bufferRadii() const;
    int maxMarkerSize() const { return m_maxMarkerSize; }
    QString stationId() const { return m_stationId; }
    QString archiveConnection() const { return m_archiveConnection; }
    QString archiveConnectionProblem() const { return m_archiveConnectionProblem; }

    // The folder a picker opens in, as a file URL: the folder of its current path (the
    // default tile folder when no tile folder is set, the data folder for other empty paths).
    QString startFolder(Picker picker) const;
    // A picker was accepted with url: its effect, at once.
    void pick(Picker picker, const QString& url);
    void chooseBasemap(Basemap basemap);
    void chooseLocationSource(LocationSource source, SerialPortManager* serialPort,
                              UdpTcpHandler* network);
    // The same for the views, which name pickers and choices by their enumerators;
    // unknown names do nothing.
    Q_INVOKABLE QString startFolder(const QString& picker) const;
    Q_INVOKABLE void pick(const QString& picker, const QString& url);
    Q_INVOKABLE void chooseBasemap(const QString& basemap);
    Q_INVOKABLE void chooseLocationSource(const QString& source, SerialPortManager* serialPort,
                                          UdpTcpHandler* network);

    // A field's text changed; true when it is acceptable (the pending value then
    // follows it).
    Q_INVOKABLE bool editTrackLogInterval(const QString& text);
    // The HDOP above which the fix shows as poor: a number above 0 (a point for decimals).
    Q_INVOKABLE bool editFixHdopLimit(const QString& text);
    // The age in seconds beyond which the fix shows as poor: a whole number from 1.
    Q_INVOKABLE bool editFixAgeLimit(const QString& text);
    Q_INVOKABLE bool editStartTimerSeconds(const QString& text);
    Q_INVOKABLE bool editBufferRadius(int ring, const QString& text);
    Q_INVOKABLE bool editMaxMarkerSize(const QString& text);
    // A station id is any text but empty (blanks around it dropped).
    Q_INVOKABLE bool editStationId(const QString& text);
    // A connection string that libpq can read and that holds no password (empty: none);
    // while the field holds a refused one, OK keeps the stored connection.
    Q_INVOKABLE bool editArchiveConnection(const QString& text);

    // OK: everything the dialog holds, in order.
    Q_INVOKABLE void apply();
    // Cancel, Escape or any other way out without OK: the pending values and check boxes
    // are the stored settings again. Pickers and choices keep what they did at once.
    Q_INVOKABLE void discardEdits();

signals:
    void pathsChanged();
    void basemapChanged();
    void locationSourceChanged();
    void checkBoxesChanged();
    void pendingChanged();
    // The pending values were put back: the fields show them again.
    void editsDiscarded();

private:
    void fill();
    void fillPending();
    void setPath(Picker picker, const QString& path);
    void applyFiles();
    void applyMap();
    void applyTimersAndTrack();
    void applyBuffersAndMarkers();

    AppSettings& m_settings;
    MapConfiguration& m_map;
    EntryConfiguration& m_configuration;
    DiagnosticLog& m_log;
    QList<QString> m_paths; // by picker
    Basemap m_basemap = Tiles;
    LocationSource m_source = NetworkStream;
    bool m_serialPanelShown = false;
    bool m_networkPanelShown = false;
    bool m_playTimerSound = false;
    bool m_drawMapTrack = false;
    int m_trackLogInterval = 0;
    double m_fixHdopLimit = 0;
    int m_fixAgeLimit = 0;
    int m_startTimerSeconds = 0;
    int m_bufferRadii[4] = {};
    int m_maxMarkerSize = 0;
    QString m_stationId;
    QString m_archiveConnection;
    QString m_archiveConnectionProblem;
};
