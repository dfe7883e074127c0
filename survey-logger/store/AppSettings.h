/*
 * Presents the stored settings as Qt properties with a notify signal each, except that both fix
 * limits share one. Getters read m_values by property name and convert the variant. Setters pass
 * the name, value and signal to assign(), which compares, updates m_values, writes the QSettings
 * store under storeKey() and flushes it either at once or within syncDelayMs(). The names, store
 * keys and defaults come from a table in the implementation, which restore() reads when the object
 * is made; every name used by a getter or setter has to match a row there.
 */
#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QVariant>

// The persisted settings of the main window: 54 values kept in the user's settings
// store under the application identity. Each is restored when the object is made
// (a missing key keeps its built-in default) and written back on every change.
class AppSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int record READ record WRITE setRecord NOTIFY recordChanged)
    Q_PROPERTY(QString shortcutsFilename READ shortcutsFilename WRITE setShortcutsFilename NOTIFY
                   shortcutsFilenameChanged)
    Q_PROPERTY(QString userListsFilename READ userListsFilename WRITE setUserListsFilename NOTIFY
                   userListsFilenameChanged)
    Q_PROPERTY(QString optionalFieldsFilename READ optionalFieldsFilename WRITE
                   setOptionalFieldsFilename NOTIFY optionalFieldsFilenameChanged)
    Q_PROPERTY(QString helpFieldsFilename READ helpFieldsFilename WRITE setHelpFieldsFilename NOTIFY
                   helpFieldsFilenameChanged)
    Q_PROPERTY(QString speciesCodeMapFilename READ speciesCodeMapFilename WRITE
                   setSpeciesCodeMapFilename NOTIFY speciesCodeMapFilenameChanged)
    Q_PROPERTY(QString speciesValidationListFilename READ speciesValidationListFilename WRITE
                   setSpeciesValidationListFilename NOTIFY speciesValidationListFilenameChanged)
    Q_PROPERTY(bool useTPK READ useTPK WRITE setUseTPK NOTIFY useTPKChanged)
    Q_PROPERTY(bool noMap READ noMap WRITE setNoMap NOTIFY noMapChanged)
    Q_PROPERTY(bool useMBTiles READ useMBTiles WRITE setUseMBTiles NOTIFY useMBTilesChanged)
    Q_PROPERTY(bool serialGPS READ serialGPS WRITE setSerialGPS NOTIFY serialGPSChanged)
    Q_PROPERTY(bool internalGPS READ internalGPS WRITE setInternalGPS NOTIFY internalGPSChanged)
    Q_PROPERTY(
        QString exportDirName READ exportDirName WRITE setExportDirName NOTIFY exportDirNameChanged)
    Q_PROPERTY(QString tilePackageFilename READ tilePackageFilename WRITE setTilePackageFilename
                   NOTIFY tilePackageFilenameChanged)
    Q_PROPERTY(QString mbtilesFilename READ mbtilesFilename WRITE setMbtilesFilename NOTIFY
                   mbtilesFilenameChanged)
    Q_PROPERTY(QString tileFolderName READ tileFolderName WRITE setTileFolderName NOTIFY
                   tileFolderNameChanged)
    Q_PROPERTY(QString geoJSONFilename READ geoJSONFilename WRITE setGeoJSONFilename NOTIFY
                   geoJSONFilenameChanged)
    Q_PROPERTY(QString timerSoundFilename READ timerSoundFilename WRITE setTimerSoundFilename NOTIFY
                   timerSoundFilenameChanged)
    Q_PROPERTY(int trackLogInterval READ trackLogInterval WRITE setTrackLogInterval NOTIFY
                   trackLogIntervalChanged)
    Q_PROPERTY(int startTimerSeconds READ startTimerSeconds WRITE setStartTimerSeconds NOTIFY
                   startTimerSecondsChanged)
    // Above this HDOP, or older than this many seconds, a fix is shown as poor.
    Q_PROPERTY(double fixHdopLimit READ fixHdopLimit WRITE setFixHdopLimit NOTIFY fixLimitsChanged)
    Q_PROPERTY(int fixAgeLimit READ fixAgeLimit WRITE setFixAgeLimit NOTIFY fixLimitsChanged)
    Q_PROPERTY(bool playTimerSound READ playTimerSound WRITE setPlayTimerSound NOTIFY
                   playTimerSoundChanged)
    Q_PROPERTY(bool drawMapTrack READ drawMapTrack WRITE setDrawMapTrack NOTIFY drawMapTrackChanged)
    Q_PROPERTY(QString selectedSerialPort READ selectedSerialPort WRITE setSelectedSerialPort NOTIFY
                   selectedSerialPortChanged)
    Q_PROPERTY(bool udpSelected READ udpSelected WRITE setUdpSelected NOTIFY udpSelectedChanged)
    Q_PROPERTY(bool tcpSelected READ tcpSelected WRITE setTcpSelected NOTIFY tcpSelectedChanged)
    Q_PROPERTY(QString ipv4 READ ipv4 WRITE setIpv4 NOTIFY ipv4Changed)
    Q_PROPERTY(int ipPort READ ipPort WRITE setIpPort NOTIFY ipPortChanged)
    Q_PROPERTY(int bufferOneRadius READ bufferOneRadius WRITE setBufferOneRadius NOTIFY
                   bufferOneRadiusChanged)
    Q_PROPERTY(int bufferTwoRadius READ bufferTwoRadius WRITE setBufferTwoRadius NOTIFY
                   bufferTwoRadiusChanged)
    Q_PROPERTY(int bufferThreeRadius READ bufferThreeRadius WRITE setBufferThreeRadius NOTIFY
                   bufferThreeRadiusChanged)
    Q_PROPERTY(int bufferFourRadius READ bufferFourRadius WRITE setBufferFourRadius NOTIFY
                   bufferFourRadiusChanged)
    Q_PROPERTY(
        int maxMarkerSize READ maxMarkerSize WRITE setMaxMarkerSize NOTIFY maxMarkerSizeChanged)
    Q_PROPERTY(QString mapPath READ mapPath WRITE setMapPath NOTIFY mapPathChanged)
    // The survey conditions of the main survey form, as they were when the program ended.
    Q_PROPERTY(QString surveyTransect READ surveyTransect WRITE setSurveyTransect NOTIFY
                   surveyTransectChanged)
    Q_PROPERTY(
        QString surveyTxWidth READ surveyTxWidth WRITE setSurveyTxWidth NOTIFY surveyTxWidthChanged)
    Q_PROPERTY(QString surveyOnOffTransect READ surveyOnOffTransect WRITE setSurveyOnOffTransect
                   NOTIFY surveyOnOffTransectChanged)
    Q_PROPERTY(QString surveyPortObserver READ surveyPortObserver WRITE setSurveyPortObserver NOTIFY
                   surveyPortObserverChanged)
    Q_PROPERTY(QString surveyStarboardObserver READ surveyStarboardObserver WRITE
                   setSurveyStarboardObserver NOTIFY surveyStarboardObserverChanged)
    Q_PROPERTY(QString surveyPortCondition READ surveyPortCondition WRITE setSurveyPortCondition
                   NOTIFY surveyPortConditionChanged)
    Q_PROPERTY(QString surveyStarboardCondition READ surveyStarboardCondition WRITE
                   setSurveyStarboardCondition NOTIFY surveyStarboardConditionChanged)
    Q_PROPERTY(QString surveyBeaufort READ surveyBeaufort WRITE setSurveyBeaufort NOTIFY
                   surveyBeaufortChanged)
    Q_PROPERTY(
        QString surveyWeather READ surveyWeather WRITE setSurveyWeather NOTIFY surveyWeatherChanged)
    Q_PROPERTY(QString surveyCloudCover READ surveyCloudCover WRITE setSurveyCloudCover NOTIFY
                   surveyCloudCoverChanged)
    Q_PROPERTY(
        QString surveyFogConc READ surveyFogConc WRITE setSurveyFogConc NOTIFY surveyFogConcChanged)
    Q_PROPERTY(
        QString surveyIceType READ surveyIceType WRITE setSurveyIceType NOTIFY surveyIceTypeChanged)
    Q_PROPERTY(
        QString surveyIceConc READ surveyIceConc WRITE setSurveyIceConc NOTIFY surveyIceConcChanged)
    Q_PROPERTY(
        QString surveyTripId READ surveyTripId WRITE setSurveyTripId NOTIFY surveyTripIdChanged)
    Q_PROPERTY(
        QString surveyVessel READ surveyVessel WRITE setSurveyVessel NOTIFY surveyVesselChanged)
    // The name under which this installation's rows reach the programme archive: made once
    // from the host name and a random suffix, then kept; the user may change it.
    Q_PROPERTY(QString stationId READ stationId WRITE setStationId NOTIFY stationIdChanged)
    // The archive's libpq connection string, never with a password.
    Q_PROPERTY(QString archiveConnection READ archiveConnection WRITE setArchiveConnection NOTIFY
                   archiveConnectionChanged)
    // The colour scheme of the views ("Day", "Dusk", "Night") and whether it follows the
    // sun's altitude at the current fix.
    Q_PROPERTY(
        QString paletteScheme READ paletteScheme WRITE setPaletteScheme NOTIFY paletteSchemeChanged)
    Q_PROPERTY(bool paletteAutomatic READ paletteAutomatic WRITE setPaletteAutomatic NOTIFY
                   paletteAutomaticChanged)

public:
    // The user's settings store; tests pass an ini file of their own.
    explicit AppSettings(QObject* parent = nullptr);
    // Reads and writes the given file in ini format instead of the user's store. The file need not
    // exist yet: every key then takes its default, and the values read later come back as text
    // that restore() converts.
    explicit AppSettings(const QString& iniFilePath, QObject* parent = nullptr);
    // Writes any change still waiting on m_syncSoon before the members go; a process that ends
    // without running it keeps only what was flushed before.
    ~AppSettings() override;

    // The key under which a property is stored (the property name, except for the
    // hotkey file).
    static QString storeKey(const QString& propertyName);
    // The built-in default of a property; invalid for a name that is no setting.
    static QVariant defaultValue(const QString& propertyName);
    // Every value, by property name, as currently held.
    QVariantMap values() const;

    // Each getter looks its property name up in m_values and converts it. The map holds every row
    // of the table from construction on, so the conversion starts from the row's own type. A
    // misspelt name here would find nothing and read as 0, false or an empty string, with no
    // warning.
    int height() const { return m_values.value(QStringLiteral("height")).toInt(); }
    int width() const { return m_values.value(QStringLiteral("width")).toInt(); }
    // Default 0. setRecord() defers its flush, so the store may lag this getter by up to
    // syncDelayMs().
    int record() const { return m_values.value(QStringLiteral("record")).toInt(); }
    // Read by property name; only the store spells its key shortcutsFileName, a difference that
    // storeKey() alone handles.
    QString shortcutsFilename() const
    {
        return m_values.value(QStringLiteral("shortcutsFilename")).toString();
    }
    // Like the other files under config/, it defaults to a path from PlatformPaths::defaultPath(),
    // worked out when the table is built; a value set later is stored as given and not checked for
    // existence.
    QString userListsFilename() const
    {
        return m_values.value(QStringLiteral("userListsFilename")).toString();
    }
    QString optionalFieldsFilename() const
    {
        return m_values.value(QStringLiteral("optionalFieldsFilename")).toString();
    }
    QString helpFieldsFilename() const
    {
        return m_values.value(QStringLiteral("helpFieldsFilename")).toString();
    }
    QString speciesCodeMapFilename() const
    {
        return m_values.value(QStringLiteral("speciesCodeMapFilename")).toString();
    }
    QString speciesValidationListFilename() const
    {
        return m_values.value(QStringLiteral("speciesValidationListFilename")).toString();
    }
    // useTPK, noMap and useMBTiles are three independent flags, all false by default. Nothing in
    // this class keeps them consistent with each other: setting one leaves the other two as they
    // were, so readers decide which wins.
    bool useTPK() const { return m_values.value(QStringLiteral("useTPK")).toBool(); }
    bool noMap() const { return m_values.value(QStringLiteral("noMap")).toBool(); }
    bool useMBTiles() const { return m_values.value(QStringLiteral("useMBTiles")).toBool(); }
    // serialGPS is true and internalGPS false by default; like the other flags, setting one does
    // not change the other.
    bool serialGPS() const { return m_values.value(QStringLiteral("serialGPS")).toBool(); }
    bool internalGPS() const { return m_values.value(QStringLiteral("internalGPS")).toBool(); }
    // The export folder and tile folder default to paths from PlatformPaths; the tile package,
    // MBTiles file, GeoJSON file and map path default to empty strings.
    QString exportDirName() const
    {
        return m_values.value(QStringLiteral("exportDirName")).toString();
    }
    QString tilePackageFilename() const
    {
        return m_values.value(QStringLiteral("tilePackageFilename")).toString();
    }
    QString mbtilesFilename() const
    {
        return m_values.value(QStringLiteral("mbtilesFilename")).toString();
    }
    QString tileFolderName() const
    {
        return m_values.value(QStringLiteral("tileFolderName")).toString();
    }
    QString geoJSONFilename() const
    {
        return m_values.value(QStringLiteral("geoJSONFilename")).toString();
    }
    // Unlike the other file settings, its default comes from defaultFileUrl(), so it holds a URL
    // form rather than a plain path.
    QString timerSoundFilename() const
    {
        return m_values.value(QStringLiteral("timerSoundFilename")).toString();
    }
    // Default 10, held as an int because restore() converts the stored text to the default's type.
    int trackLogInterval() const
    {
        return m_values.value(QStringLiteral("trackLogInterval")).toInt();
    }
    // The only double setting; default 5.0, and a stored "4.5" comes back as 4.5 through
    // restore()'s conversion.
    double fixHdopLimit() const
    {
        return m_values.value(QStringLiteral("fixHdopLimit")).toDouble();
    }
    // Default 10 seconds; shares fixLimitsChanged with fixHdopLimit.
    int fixAgeLimit() const { return m_values.value(QStringLiteral("fixAgeLimit")).toInt(); }
    int startTimerSeconds() const
    {
        return m_values.value(QStringLiteral("startTimerSeconds")).toInt();
    }
    // Default true; kept apart from timerSoundFilename, so the sound file stays stored while
    // playing is off.
    bool playTimerSound() const
    {
        return m_values.value(QStringLiteral("playTimerSound")).toBool();
    }
    bool drawMapTrack() const { return m_values.value(QStringLiteral("drawMapTrack")).toBool(); }
    // Empty until a port is chosen; stored as the text given.
    QString selectedSerialPort() const
    {
        return m_values.value(QStringLiteral("selectedSerialPort")).toString();
    }
    // udpSelected (false) and tcpSelected (true) are separate keys. Setting one to true leaves the
    // other as it was, so both can end up true or both false unless the caller sets the other as
    // well.
    bool udpSelected() const { return m_values.value(QStringLiteral("udpSelected")).toBool(); }
    bool tcpSelected() const { return m_values.value(QStringLiteral("tcpSelected")).toBool(); }
    QString ipv4() const { return m_values.value(QStringLiteral("ipv4")).toString(); }
    // Default 10110; a stored text that is not a number reads back as 0 after restore()'s
    // conversion.
    int ipPort() const { return m_values.value(QStringLiteral("ipPort")).toInt(); }
    // Defaults 50, 100, 150 and 0 for the four radii; each is stored as given, with no order among
    // them enforced.
    int bufferOneRadius() const
    {
        return m_values.value(QStringLiteral("bufferOneRadius")).toInt();
    }
    int bufferTwoRadius() const
    {
        return m_values.value(QStringLiteral("bufferTwoRadius")).toInt();
    }
    int bufferThreeRadius() const
    {
        return m_values.value(QStringLiteral("bufferThreeRadius")).toInt();
    }
    int bufferFourRadius() const
    {
        return m_values.value(QStringLiteral("bufferFourRadius")).toInt();
    }
    int maxMarkerSize() const { return m_values.value(QStringLiteral("maxMarkerSize")).toInt(); }
    QString mapPath() const { return m_values.value(QStringLiteral("mapPath")).toString(); }
    // Each survey getter returns an empty string until the observer sets that field, since every
    // survey default is an empty QString.
    QString surveyTransect() const
    {
        return m_values.value(QStringLiteral("surveyTransect")).toString();
    }
    QString surveyTxWidth() const
    {
        return m_values.value(QStringLiteral("surveyTxWidth")).toString();
    }
    QString surveyOnOffTransect() const
    {
        return m_values.value(QStringLiteral("surveyOnOffTransect")).toString();
    }
    QString surveyPortObserver() const
    {
        return m_values.value(QStringLiteral("surveyPortObserver")).toString();
    }
    QString surveyStarboardObserver() const
    {
        return m_values.value(QStringLiteral("surveyStarboardObserver")).toString();
    }
    QString surveyPortCondition() const
    {
        return m_values.value(QStringLiteral("surveyPortCondition")).toString();
    }
    QString surveyStarboardCondition() const
    {
        return m_values.value(QStringLiteral("surveyStarboardCondition")).toString();
    }
    QString surveyBeaufort() const
    {
        return m_values.value(QStringLiteral("surveyBeaufort")).toString();
    }
    QString surveyWeather() const
    {
        return m_values.value(QStringLiteral("surveyWeather")).toString();
    }
    QString surveyCloudCover() const
    {
        return m_values.value(QStringLiteral("surveyCloudCover")).toString();
    }
    QString surveyFogConc() const
    {
        return m_values.value(QStringLiteral("surveyFogConc")).toString();
    }
    QString surveyIceType() const
    {
        return m_values.value(QStringLiteral("surveyIceType")).toString();
    }
    QString surveyIceConc() const
    {
        return m_values.value(QStringLiteral("surveyIceConc")).toString();
    }
    QString surveyTripId() const
    {
        return m_values.value(QStringLiteral("surveyTripId")).toString();
    }
    QString surveyVessel() const
    {
        return m_values.value(QStringLiteral("surveyVessel")).toString();
    }
    // Not empty right after construction: restore() stores a new id when the stored one is empty.
    QString stationId() const { return m_values.value(QStringLiteral("stationId")).toString(); }
    // Empty by default; kept exactly as set, with no parsing of the connection string here.
    QString archiveConnection() const
    {
        return m_values.value(QStringLiteral("archiveConnection")).toString();
    }
    // Default "Day"; any text is stored, since the setter does not check it against the scheme
    // names.
    QString paletteScheme() const
    {
        return m_values.value(QStringLiteral("paletteScheme")).toString();
    }
    bool paletteAutomatic() const
    {
        return m_values.value(QStringLiteral("paletteAutomatic")).toBool();
    }

    // Each setter hands assign() the property name, the value wrapped in a QVariant and its notify
    // signal. Without a fourth argument the change is flushed to the store at once, and setting
    // the value already held does nothing.
    void setHeight(int value)
    {
        // Height and width go through separate calls, so a change of both flushes and notifies
        // twice.
        assign(QStringLiteral("height"), value, &AppSettings::heightChanged);
    }
    void setWidth(int value) { assign(QStringLiteral("width"), value, &AppSettings::widthChanged); }
    // The record number moves on with every observation and track point: it reaches
    // the settings file within syncDelayMs(), not on every key (a crash loses at most
    // that much, which the start-up recovers from the stored rows).
    void setRecord(int value)
    {
        assign(QStringLiteral("record"), value, &AppSettings::recordChanged, Sync::Soon);
    }
    // The timer is armed by the first Sync::Soon change and not restarted: records set at 0, 300
    // and 800 ms all reach the file in one sync at 1000 ms. It is also the interval given to
    // m_syncSoon.
    static int syncDelayMs() { return 1000; }
    void setShortcutsFilename(const QString& value)
    {
        // assign() writes this under storeKey(), which is shortcutsFileName, the key restore()
        // reads it back from.
        assign(QStringLiteral("shortcutsFilename"), value, &AppSettings::shortcutsFilenameChanged);
    }
    void setUserListsFilename(const QString& value)
    {
        assign(QStringLiteral("userListsFilename"), value, &AppSettings::userListsFilenameChanged);
    }
    void setOptionalFieldsFilename(const QString& value)
    {
        assign(QStringLiteral("optionalFieldsFilename"), value,
               &AppSettings::optionalFieldsFilenameChanged);
    }
    void setHelpFieldsFilename(const QString& value)
    {
        assign(QStringLiteral("helpFieldsFilename"), value,
               &AppSettings::helpFieldsFilenameChanged);
    }
    void setSpeciesCodeMapFilename(const QString& value)
    {
        assign(QStringLiteral("speciesCodeMapFilename"), value,
               &AppSettings::speciesCodeMapFilenameChanged);
    }
    void setSpeciesValidationListFilename(const QString& value)
    {
        assign(QStringLiteral("speciesValidationListFilename"), value,
               &AppSettings::speciesValidationListFilenameChanged);
    }
    void setUseTPK(bool value)
    {
        assign(QStringLiteral("useTPK"), value, &AppSettings::useTPKChanged);
    }
    void setNoMap(bool value)
    {
        assign(QStringLiteral("noMap"), value, &AppSettings::noMapChanged);
    }
    void setUseMBTiles(bool value)
    {
        assign(QStringLiteral("useMBTiles"), value, &AppSettings::useMBTilesChanged);
    }
    void setSerialGPS(bool value)
    {
        assign(QStringLiteral("serialGPS"), value, &AppSettings::serialGPSChanged);
    }
    void setInternalGPS(bool value)
    {
        assign(QStringLiteral("internalGPS"), value, &AppSettings::internalGPSChanged);
    }
    void setExportDirName(const QString& value)
    {
        assign(QStringLiteral("exportDirName"), value, &AppSettings::exportDirNameChanged);
    }
    void setTilePackageFilename(const QString& value)
    {
        assign(QStringLiteral("tilePackageFilename"), value,
               &AppSettings::tilePackageFilenameChanged);
    }
    void setMbtilesFilename(const QString& value)
    {
        assign(QStringLiteral("mbtilesFilename"), value, &AppSettings::mbtilesFilenameChanged);
    }
    void setTileFolderName(const QString& value)
    {
        assign(QStringLiteral("tileFolderName"), value, &AppSettings::tileFolderNameChanged);
    }
    void setGeoJSONFilename(const QString& value)
    {
        assign(QStringLiteral("geoJSONFilename"), value, &AppSettings::geoJSONFilenameChanged);
    }
    void setTimerSoundFilename(const QString& value)
    {
        // A value set here is stored as given; it need not be in the URL form of the default.
        assign(QStringLiteral("timerSoundFilename"), value,
               &AppSettings::timerSoundFilenameChanged);
    }
    void setTrackLogInterval(int value)
    {
        assign(QStringLiteral("trackLogInterval"), value, &AppSettings::trackLogIntervalChanged);
    }
    // Both fix limits notify through fixLimitsChanged, so a listener re-reads both; changing both
    // in turn emits it twice.
    void setFixHdopLimit(double value)
    {
        assign(QStringLiteral("fixHdopLimit"), value, &AppSettings::fixLimitsChanged);
    }
    void setFixAgeLimit(int value)
    {
        assign(QStringLiteral("fixAgeLimit"), value, &AppSettings::fixLimitsChanged);
    }
    void setStartTimerSeconds(int value)
    {
        assign(QStringLiteral("startTimerSeconds"), value, &AppSettings::startTimerSecondsChanged);
    }
    void setPlayTimerSound(bool value)
    {
        assign(QStringLiteral("playTimerSound"), value, &AppSettings::playTimerSoundChanged);
    }
    void setDrawMapTrack(bool value)
    {
        assign(QStringLiteral("drawMapTrack"), value, &AppSettings::drawMapTrackChanged);
    }
    void setSelectedSerialPort(const QString& value)
    {
        assign(QStringLiteral("selectedSerialPort"), value,
               &AppSettings::selectedSerialPortChanged);
    }
    void setUdpSelected(bool value)
    {
        assign(QStringLiteral("udpSelected"), value, &AppSettings::udpSelectedChanged);
    }
    void setTcpSelected(bool value)
    {
        assign(QStringLiteral("tcpSelected"), value, &AppSettings::tcpSelectedChanged);
    }
    void setIpv4(const QString& value)
    {
        assign(QStringLiteral("ipv4"), value, &AppSettings::ipv4Changed);
    }
    void setIpPort(int value)
    {
        assign(QStringLiteral("ipPort"), value, &AppSettings::ipPortChanged);
    }
    void setBufferOneRadius(int value)
    {
        assign(QStringLiteral("bufferOneRadius"), value, &AppSettings::bufferOneRadiusChanged);
    }
    void setBufferTwoRadius(int value)
    {
        assign(QStringLiteral("bufferTwoRadius"), value, &AppSettings::bufferTwoRadiusChanged);
    }
    void setBufferThreeRadius(int value)
    {
        assign(QStringLiteral("bufferThreeRadius"), value, &AppSettings::bufferThreeRadiusChanged);
    }
    void setBufferFourRadius(int value)
    {
        assign(QStringLiteral("bufferFourRadius"), value, &AppSettings::bufferFourRadiusChanged);
    }
    void setMaxMarkerSize(int value)
    {
        assign(QStringLiteral("maxMarkerSize"), value, &AppSettings::maxMarkerSizeChanged);
    }
    void setMapPath(const QString& value)
    {
        assign(QStringLiteral("mapPath"), value, &AppSettings::mapPathChanged);
    }
    // Survey conditions are kept as the observer types them: like the record number,
    // they reach the settings file within syncDelayMs().
    void setSurveyTransect(const QString& value)
    {
        // A Sync::Now setter called while these are pending stops the timer and flushes them along
        // with its own value.
        assign(QStringLiteral("surveyTransect"), value, &AppSettings::surveyTransectChanged,
               Sync::Soon);
    }
    void setSurveyTxWidth(const QString& value)
    {
        assign(QStringLiteral("surveyTxWidth"), value, &AppSettings::surveyTxWidthChanged,
               Sync::Soon);
    }
    void setSurveyOnOffTransect(const QString& value)
    {
        assign(QStringLiteral("surveyOnOffTransect"), value,
               &AppSettings::surveyOnOffTransectChanged, Sync::Soon);
    }
    void setSurveyPortObserver(const QString& value)
    {
        assign(QStringLiteral("surveyPortObserver"), value, &AppSettings::surveyPortObserverChanged,
               Sync::Soon);
    }
    void setSurveyStarboardObserver(const QString& value)
    {
        assign(QStringLiteral("surveyStarboardObserver"), value,
               &AppSettings::surveyStarboardObserverChanged, Sync::Soon);
    }
    void setSurveyPortCondition(const QString& value)
    {
        assign(QStringLiteral("surveyPortCondition"), value,
               &AppSettings::surveyPortConditionChanged, Sync::Soon);
    }
    void setSurveyStarboardCondition(const QString& value)
    {
        assign(QStringLiteral("surveyStarboardCondition"), value,
               &AppSettings::surveyStarboardConditionChanged, Sync::Soon);
    }
    void setSurveyBeaufort(const QString& value)
    {
        assign(QStringLiteral("surveyBeaufort"), value, &AppSettings::surveyBeaufortChanged,
               Sync::Soon);
    }
    void setSurveyWeather(const QString& value)
    {
        assign(QStringLiteral("surveyWeather"), value, &AppSettings::surveyWeatherChanged,
               Sync::Soon);
    }
    void setSurveyCloudCover(const QString& value)
    {
        assign(QStringLiteral("surveyCloudCover"), value, &AppSettings::surveyCloudCoverChanged,
               Sync::Soon);
    }
    void setSurveyFogConc(const QString& value)
    {
        assign(QStringLiteral("surveyFogConc"), value, &AppSettings::surveyFogConcChanged,
               Sync::Soon);
    }
    void setSurveyIceType(const QString& value)
    {
        assign(QStringLiteral("surveyIceType"), value, &AppSettings::surveyIceTypeChanged,
               Sync::Soon);
    }
    void setSurveyIceConc(const QString& value)
    {
        assign(QStringLiteral("surveyIceConc"), value, &AppSettings::surveyIceConcChanged,
               Sync::Soon);
    }
    void setSurveyTripId(const QString& value)
    {
        assign(QStringLiteral("surveyTripId"), value, &AppSettings::surveyTripIdChanged,
               Sync::Soon);
    }
    void setSurveyVessel(const QString& value)
    {
        assign(QStringLiteral("surveyVessel"), value, &AppSettings::surveyVesselChanged,
               Sync::Soon);
    }
    // Also called by restore() during construction when no id is stored; that signal reaches no
    // listener, since none can connect before the constructor returns. An empty value set here is
    // stored and replaced only at the next construction.
    void setStationId(const QString& value)
    {
        assign(QStringLiteral("stationId"), value, &AppSettings::stationIdChanged);
    }
    void setArchiveConnection(const QString& value)
    {
        assign(QStringLiteral("archiveConnection"), value, &AppSettings::archiveConnectionChanged);
    }
    void setPaletteScheme(const QString& value)
    {
        assign(QStringLiteral("paletteScheme"), value, &AppSettings::paletteSchemeChanged);
    }
    void setPaletteAutomatic(bool value)
    {
        assign(QStringLiteral("paletteAutomatic"), value, &AppSettings::paletteAutomaticChanged);
    }
    // A new station id: the host name, a dash and six random hexadecimal digits.
    static QString newStationId();

signals:
    // Emitted by assign() only when a value actually changes, after m_values and the store hold
    // it. restore() emits none of them for the values it reads, except stationIdChanged when it
    // makes a new id.
    void heightChanged();
    void widthChanged();
    void recordChanged();
    void shortcutsFilenameChanged();
    void userListsFilenameChanged();
    void optionalFieldsFilenameChanged();
    void helpFieldsFilenameChanged();
    void speciesCodeMapFilenameChanged();
    void speciesValidationListFilenameChanged();
    void useTPKChanged();
    void noMapChanged();
    void useMBTilesChanged();
    void serialGPSChanged();
    void internalGPSChanged();
    void exportDirNameChanged();
    void tilePackageFilenameChanged();
    void mbtilesFilenameChanged();
    void tileFolderNameChanged();
    void geoJSONFilenameChanged();
    void timerSoundFilenameChanged();
    void trackLogIntervalChanged();
    void startTimerSecondsChanged();
    void fixLimitsChanged();
    void playTimerSoundChanged();
    void drawMapTrackChanged();
    void selectedSerialPortChanged();
    void udpSelectedChanged();
    void tcpSelectedChanged();
    void ipv4Changed();
    void ipPortChanged();
    void bufferOneRadiusChanged();
    void bufferTwoRadiusChanged();
    void bufferThreeRadiusChanged();
    void bufferFourRadiusChanged();
    void maxMarkerSizeChanged();
    void mapPathChanged();
    void surveyTransectChanged();
    void surveyTxWidthChanged();
    void surveyOnOffTransectChanged();
    void surveyPortObserverChanged();
    void surveyStarboardObserverChanged();
    void surveyPortConditionChanged();
    void surveyStarboardConditionChanged();
    void surveyBeaufortChanged();
    void surveyWeatherChanged();
    void surveyCloudCoverChanged();
    void surveyFogConcChanged();
    void surveyIceTypeChanged();
    void surveyIceConcChanged();
    void surveyTripIdChanged();
    void surveyVesselChanged();
    void stationIdChanged();
    void archiveConnectionChanged();
    void paletteSchemeChanged();
    void paletteAutomaticChanged();

private:
    enum class Sync
    {
        // Stops m_syncSoon and calls sync() on the store in the same call, so the value has been
        // handed to the file when the setter returns.
        Now,
        // Starts m_syncSoon unless it already runs; used by setRecord() and the fifteen survey
        // setters.
        Soon
    };

    // restore() reads every table row into m_values; both constructors call it before
    // prepareDeferredSync().
    void restore();
    // Makes m_syncSoon single-shot with syncDelayMs() and connects its timeout to a store sync.
    void prepareDeferredSync();
    // changed points to one of the signals above and is emitted through this->*changed; Sync::Now
    // is the default, so only setters that pass Soon defer.
    void assign(const QString& name, const QVariant& value, void (AppSettings::*changed)(),
                Sync sync = Sync::Now);

    // Owns the QSettings object. Members are destroyed in reverse order, so m_syncSoon goes first
    // and m_store last, after the destructor has flushed it.
    QScopedPointer<QSettings> m_store;
    // Keyed by property name, not store key; each value carries the type of its default.
    QVariantMap m_values;
    // Single-shot with interval syncDelayMs(). It fires only in a running event loop, so without
    // one Sync::Soon changes wait for the next Now change or the destructor.
    QTimer m_syncSoon;
};
