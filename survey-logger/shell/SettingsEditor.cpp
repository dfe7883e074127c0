/*
 * Holds the Settings dialog's working copy. fill reads the paths (one per picker, in pickerTargets
 * order), the basemap and the location source. fillPending reads the numeric fields, the check
 * boxes, the station id and the connection string. Pickers and the basemap write AppSettings as
 * soon as they are chosen, while the edit methods change only pending members, and only after
 * validation. apply writes the pending state in groups and passes the map values to
 * MapConfiguration.
 */
#include "SettingsEditor.h"

#include "exchange/archive/ArchiveConnection.h"

#include "entry/EntryConfiguration.h"
#include "InputRules.h"
#include "map/MapConfiguration.h"
#include "position/SerialPortManager.h"
#include "position/UdpTcpHandler.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/PickedPath.h"
#include "store/PlatformPaths.h"

#include <cmath>
#include <optional>
#include <QLocale>
#include <QMetaEnum>

namespace {

// Ties a picker to an AppSettings property by its name at run time. The name must match the
// property exactly, since property() of an unknown name gives an invalid value, which is read here
// as an empty path.
struct PickerTarget
{
    const char* setting; // the settings property the picker changes
    const char* dialog;  // named in a DEBUG entry when picked; empty: no entry
};

// By picker, in the order of SettingsEditor::Picker.
const PickerTarget pickerTargets[] = {
    {"shortcutsFilename", ""},
    {"userListsFilename", ""},
    {"optionalFieldsFilename", "optionalFieldsFileDialog"},
    {"helpFieldsFilename", "helpFieldsFileDialog"},
    {"speciesCodeMapFilename", "speciesCodeMapFileDialog"},
    {"speciesValidationListFilename", "speciesValidationListFileDialog"},
    {"exportDirName", ""},
    {"tilePackageFilename", ""},
    {"tileFolderName", ""},
    {"geoJSONFilename", ""},
    {"timerSoundFilename", ""},
    {"mbtilesFilename", ""},
};
// pickerTargets is indexed by Picker value, so it must keep the enum's twelve entries in the same
// order, from HotkeysFile at 0 to MbtilesFile at 11; pickerCount bounds the range checks.
constexpr int pickerCount = static_cast<int>(std::size(pickerTargets));

// The enumerator of that name, or nothing.
template <typename Enum> std::optional<Enum> named(const QString& name)
{
    // keyToValue needs the exact, case-sensitive enumerator name: "TilePackage" gives Basemap 0,
    // while "tilepackage" gives nothing.
    bool ok = false;
    const int value = QMetaEnum::fromType<Enum>().keyToValue(name.toLatin1().constData(), &ok);
    return ok ? std::optional<Enum>(static_cast<Enum>(value)) : std::nullopt;
}

template <typename Enum> QString nameOf(Enum value)
{
    // A value with no enumerator gives a null key and so an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(value));
}

} // namespace

QString SettingsEditor::basemapName() const
{
    return nameOf(m_basemap);
}

QString SettingsEditor::locationSourceName() const
{
    return nameOf(m_source);
}

QString SettingsEditor::startFolder(const QString& picker) const
{
    const std::optional<Picker> which = named<Picker>(picker);
    return which ? startFolder(*which) : QString();
}

void SettingsEditor::pick(const QString& picker, const QString& url)
{
    if (const std::optional<Picker> which = named<Picker>(picker)) {
        pick(*which, url);
    }
}

void SettingsEditor::chooseBasemap(const QString& basemap)
{
    if (const std::optional<Basemap> which = named<Basemap>(basemap)) {
        chooseBasemap(*which);
    }
}

void SettingsEditor::chooseLocationSource(const QString& source, SerialPortManager* serialPort,
                                          UdpTcpHandler* network)
{
    if (const std::optional<LocationSource> which = named<LocationSource>(source)) {
        chooseLocationSource(*which, serialPort, network);
    }
}

SettingsEditor::SettingsEditor(AppSettings& settings, MapConfiguration& map,
                               EntryConfiguration& configuration, DiagnosticLog& log,
                               QObject* parent)
    : QObject(parent), m_settings(settings), m_map(map), m_configuration(configuration), m_log(log)
{
    // fill runs only here. The paths, basemap and source are read once, and after that they change
    // only through the dialog's own pickers and choices.
    fill();
}

void SettingsEditor::fill()
{
    m_paths.clear();
    for (const PickerTarget& target : pickerTargets) {
        m_paths << m_settings.property(target.setting).toString();
    }
    // The flags are tested in this order: with useMBTiles and useTPK both set, MBTiles wins, and
    // with none set the basemap is Tiles.
    m_basemap = m_settings.useMBTiles() ? MBTiles
                : m_settings.useTPK()   ? TilePackage
                : m_settings.noMap()    ? NoMap
                                        : Tiles;
    // serialGPS outranks internalGPS; with neither set the source is NetworkStream.
    m_source = m_settings.serialGPS()     ? SerialGps
               : m_settings.internalGPS() ? Internal
                                          : NetworkStream;
    // The source Internal shows neither panel.
    m_serialPanelShown = m_source == SerialGps;
    m_networkPanelShown = m_source == NetworkStream;
    fillPending();
}

void SettingsEditor::fillPending()
{
    m_playTimerSound = m_settings.playTimerSound();
    m_drawMapTrack = m_settings.drawMapTrack();
    m_trackLogInterval = m_settings.trackLogInterval();
    m_fixHdopLimit = m_settings.fixHdopLimit();
    m_fixAgeLimit = m_settings.fixAgeLimit();
    m_startTimerSeconds = m_settings.startTimerSeconds();
    const int radii[] = {m_settings.bufferOneRadius(), m_settings.bufferTwoRadius(),
                         m_settings.bufferThreeRadius(), m_settings.bufferFourRadius()};
    // The radii keep ring order 0 to 3, the order that editBufferRadius and applyBuffersAndMarkers
    // index by.
    std::copy(std::begin(radii), std::end(radii), std::begin(m_bufferRadii));
    m_maxMarkerSize = m_settings.maxMarkerSize();
    m_stationId = m_settings.stationId();
    m_archiveConnection = m_settings.archiveConnection();
    // A refusal from an earlier edit is forgotten, so apply writes the reread connection string
    // back.
    m_archiveConnectionProblem.clear();
}

void SettingsEditor::setPlayTimerSound(bool on)
{
    if (on != m_playTimerSound) {
        m_playTimerSound = on;
        emit checkBoxesChanged();
    }
}

void SettingsEditor::setDrawMapTrack(bool on)
{
    if (on != m_drawMapTrack) {
        m_drawMapTrack = on;
        emit checkBoxesChanged();
    }
}

QVariantList SettingsEditor::bufferRadii() const
{
    return {m_bufferRadii[0], m_bufferRadii[1], m_bufferRadii[2], m_bufferRadii[3]};
}

QString SettingsEditor::startFolder(Picker picker) const
{
    // Values outside the enumerators return an empty URL rather than read past m_paths.
    if (picker < 0 || picker >= pickerCount) {
        return {};
    }
    const QString current = m_paths.at(picker);
    // An unset tile folder opens at the default tileFolderName value instead of the data folder.
    if (picker == TileFolder && current.isEmpty()) {
        return PickedPath::folderUrlOf(
            AppSettings::defaultValue(QStringLiteral("tileFolderName")).toString() +
            QLatin1Char('/'));
    }
    // Nothing chosen yet (or a path without a folder): the data folder, never the folder
    // the program happened to be started from.
    const QString folder = PickedPath::folderUrlOf(current);
    return folder.isEmpty() ? PlatformPaths::defaultFileUrl(QString()) : folder;
}

void SettingsEditor::setPath(Picker picker, const QString& path)
{
    // There is no range check here: pick checks the picker first, and the other callers pass fixed
    // enumerators.
    if (m_paths.at(picker) != path) {
        m_paths[picker] = path;
        emit pathsChanged();
    }
}

void SettingsEditor::pick(Picker picker, const QString& url)
{
    if (picker < 0 || picker >= pickerCount) {
        return;
    }
    // The sound player takes a URL: the sound file is kept as picked.
    const QString path = picker == TimerSoundFile ? url : PickedPath::fromUrl(url);
    const PickerTarget& target = pickerTargets[picker];
    // The setting is written at once, before any OK; a later apply writes it again from m_paths.
    m_settings.setProperty(target.setting, path);
    setPath(picker, path);
    // An empty dialog name means no entry, so only the four configuration-file pickers log.
    if (*target.dialog) {
        m_log.logger(QStringLiteral("DEBUG"), QStringLiteral("SettingsDialog ") +
                                                  QLatin1String(target.dialog) +
                                                  QStringLiteral(", selected file: ") + path);
    }
}

void SettingsEditor::chooseBasemap(Basemap basemap)
{
    // At most one of the three flags ends up true; Tiles clears all three.
    m_settings.setUseTPK(basemap == TilePackage);
    m_settings.setUseMBTiles(basemap == MBTiles);
    m_settings.setNoMap(basemap == NoMap);
    // NoMap refreshes no path; each other kind shows its stored path in its picker field.
    if (basemap == TilePackage) {
        setPath(TilePackageFile, m_settings.tilePackageFilename());
    } else if (basemap == Tiles) {
        setPath(TileFolder, m_settings.tileFolderName());
    } else if (basemap == MBTiles) {
        setPath(MbtilesFile, m_settings.mbtilesFilename());
    }
    // The settings are rewritten even when the basemap is the same; only the signal depends on a
    // change.
    if (basemap != m_basemap) {
        m_basemap = basemap;
        emit basemapChanged();
    }
}

void SettingsEditor::chooseLocationSource(LocationSource source, SerialPortManager* serialPort,
                                          UdpTcpHandler* network)
{
    // Only two cases write settings here. SerialGps leaves serialGPS for apply to write, and
    // NetworkStream leaves internalGPS as it was.
    switch (source) {
    case SerialGps:
        m_serialPanelShown = true;
        m_networkPanelShown = false;
        if (network) {
            network->close();
        }
        break;
    case NetworkStream:
        m_settings.setSerialGPS(false);
        m_networkPanelShown = true;
        m_serialPanelShown = false;
        if (serialPort) {
            serialPort->close();
        }
        break;
    case Internal:
        // Starts the device location service in acquisition mode.
        m_settings.setInternalGPS(true);
        m_settings.setSerialGPS(false);
        if (serialPort) {
            serialPort->close();
        }
        if (network) {
            network->close();
        }
        break;
    }
    // Emitted even for the same source; it also notifies both panel flags.
    m_source = source;
    emit locationSourceChanged();
}

bool SettingsEditor::editTrackLogInterval(const QString& text)
{
    // Rejected text keeps the pending value and returns false; accepted text equal to the pending
    // value emits nothing.
    const std::optional<int> value = InputRules::wholeNumberFromOne(text);
    if (value && *value != m_trackLogInterval) {
        m_trackLogInterval = *value;
        emit pendingChanged();
    }
    return value.has_value();
}

bool SettingsEditor::editFixHdopLimit(const QString& text)
{
    bool ok = false;
    // In the C locale the point is the decimal separator, whatever the system locale. Non-numbers,
    // infinities, NaN, 0 and negatives are refused.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value <= 0) {
        return false;
    }
    if (value != m_fixHdopLimit) {
        m_fixHdopLimit = value;
        emit pendingChanged();
    }
    return true;
}

bool SettingsEditor::editFixAgeLimit(const QString& text)
{
    const std::optional<int> value = InputRules::wholeNumberFromOne(text);
    if (value && *value != m_fixAgeLimit) {
        m_fixAgeLimit = *value;
        emit pendingChanged();
    }
    return value.has_value();
}

bool SettingsEditor::editStartTimerSeconds(const QString& text)
{
    const std::optional<int> value = InputRules::wholeNumberFromOne(text);
    if (value && *value != m_startTimerSeconds) {
        m_startTimerSeconds = *value;
        emit pendingChanged();
    }
    return value.has_value();
}

bool SettingsEditor::editBufferRadius(int ring, const QString& text)
{
    const std::optional<int> value = InputRules::digits(text);
    // A ring outside 0 to 3 returns false whatever the text, and nothing changes.
    if (ring < 0 || ring > 3) {
        return false;
    }
    if (value && *value != m_bufferRadii[ring]) {
        m_bufferRadii[ring] = *value;
        emit pendingChanged();
    }
    return value.has_value();
}

bool SettingsEditor::editMaxMarkerSize(const QString& text)
{
    const std::optional<int> value = InputRules::digits(text);
    if (value && *value != m_maxMarkerSize) {
        m_maxMarkerSize = *value;
        emit pendingChanged();
    }
    return value.has_value();
}

bool SettingsEditor::editStationId(const QString& text)
{
    const QString station = text.trimmed();
    // Blank text keeps the previous id; "  S12 " is kept as "S12".
    if (!station.isEmpty() && station != m_stationId) {
        m_stationId = station;
        emit pendingChanged();
    }
    return !station.isEmpty();
}

bool SettingsEditor::editArchiveConnection(const QString& text)
{
    const QString conninfo = text.trimmed();
    // Empty text is accepted as no connection, without asking for a refusal. Otherwise refusal
    // gives the reason, which is empty when the string can be kept.
    const QString problem = conninfo.isEmpty() ? QString() : ArchiveConnection::refusal(conninfo);
    m_archiveConnectionProblem = problem;
    // A refused string is not kept: the last accepted one stays pending, and the problem text
    // stops apply from writing it.
    if (problem.isEmpty()) {
        m_archiveConnection = conninfo;
    }
    // Emitted on every call, since the problem text can change when the string does not.
    emit pendingChanged();
    return problem.isEmpty();
}

void SettingsEditor::apply()
{
    applyFiles();
    applyMap();
    applyTimersAndTrack();
    applyBuffersAndMarkers();
    m_settings.setStationId(m_stationId);
    // A refused connection string in the field leaves the stored one as it is.
    if (m_archiveConnectionProblem.isEmpty()) {
        m_settings.setArchiveConnection(m_archiveConnection);
    }
    // Both flags follow the source, so NetworkStream clears both, which fill reads back as
    // NetworkStream.
    m_settings.setSerialGPS(m_source == SerialGps);
    // A change starts or stops the device location service.
    m_settings.setInternalGPS(m_source == Internal);
    // New hotkeys, optional fields, help texts and species files take effect at the
    // next start; the lists are rebuilt now.
    m_configuration.populateUserDefinedModels();
    // Both rebuilds come last, after applyFiles has stored every file setting.
    m_configuration.populateOtherModels();
}

void SettingsEditor::discardEdits()
{
    // The paths, basemap and source are not reread. The signals go out even when nothing changed,
    // so every bound field refreshes.
    fillPending();
    emit checkBoxesChanged();
    emit pendingChanged();
    emit editsDiscarded();
}

void SettingsEditor::applyFiles()
{
    // Only the first seven pickers are written here. applyMap and applyTimersAndTrack write the
    // map files, the GeoJSON file and the sound through their own setters.
    for (const Picker picker : {HotkeysFile, UserListsFile, OptionalFieldsFile, HelpFieldsFile,
                                SpeciesCodeMapFile, SpeciesValidationListFile, ExportFolder}) {
        m_settings.setProperty(pickerTargets[picker].setting, m_paths.at(picker));
    }
}

void SettingsEditor::applyMap()
{
    m_settings.setTilePackageFilename(tilePackageFile());
    m_settings.setTileFolderName(tileFolder());
    m_settings.setMbtilesFilename(mbtilesFile());
    m_settings.setNoMap(m_basemap == NoMap);
    // The paths first: a change of the view kind builds the other view, which reads
    // them as it is built.
    m_map.setTilePackagePath(tilePackageFile());
    m_map.setMbtilesPath(mbtilesFile());
    m_map.setTilePath(tileFolder());
    m_settings.setUseMBTiles(m_basemap == MBTiles);
    m_settings.setUseTPK(m_basemap == TilePackage);
    m_map.setUseTPK(m_basemap == TilePackage);
}

void SettingsEditor::applyTimersAndTrack()
{
    m_settings.setGeoJSONFilename(geoJsonFile());
    // A changed file is drawn at once; the same file is not read again on every OK.
    if (m_map.geoJsonList() != QVariantList{geoJsonFile()}) {
        m_map.replaceGeoJsonFile(geoJsonFile());
    }
    m_settings.setTimerSoundFilename(timerSoundFile());
    m_settings.setTrackLogInterval(m_trackLogInterval);
    m_settings.setFixHdopLimit(m_fixHdopLimit);
    m_settings.setFixAgeLimit(m_fixAgeLimit);
    // The running countdown goes on; the new length counts from its next start.
    m_settings.setStartTimerSeconds(m_startTimerSeconds);
    m_settings.setPlayTimerSound(m_playTimerSound);
    m_settings.setDrawMapTrack(m_drawMapTrack);
}

void SettingsEditor::applyBuffersAndMarkers()
{
    m_settings.setBufferOneRadius(m_bufferRadii[0]);
    m_settings.setBufferTwoRadius(m_bufferRadii[1]);
    m_settings.setBufferThreeRadius(m_bufferRadii[2]);
    m_settings.setBufferFourRadius(m_bufferRadii[3]);
    for (int ring = 0; ring < 4; ++ring) {
        m_map.setBufferRadius(ring, m_bufferRadii[ring]);
    }
    m_settings.setMaxMarkerSize(m_maxMarkerSize);
    m_map.setMaxMarkerSize(m_maxMarkerSize);
}
