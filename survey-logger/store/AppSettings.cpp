/*
 * Backs AppSettings with a table of property name, store key and default. restore() reads every
 * row from the QSettings store into m_values, typed like its default, and makes a station id when
 * none is stored. Setters go through assign(), which writes the store and flushes it either at
 * once or through a one-shot timer. The default constructor uses the QSettings scope of the
 * application identity, so that identity must be set before it runs.
 */
#include "AppSettings.h"

#include "PlatformPaths.h"

#include <QRandomGenerator>
#include <QSysInfo>

namespace {

// One row of the table. name keys m_values and the getters, key is what the store holds, and the
// default's type is the type restore() converts to.
struct Setting
{
    const char* name;
    const char* key;
    QVariant defaultValue;
};

// Every setting: property name, store key and built-in default. The map
// configuration starts from the same radii and marker cap.
QList<Setting> settingsTable()
{
    // Built anew on each call, so the PlatformPaths defaults are worked out again by every
    // restore() and defaultValue(). A row whose key differs from its name also needs the same case
    // in storeKey(), or assign() would write under a key that restore() never reads.
    return {
        {"height", "height", QVariant(int(800))},
        {"width", "width", QVariant(int(1280))},
        {"record", "record", QVariant(int(0))},
        {"shortcutsFilename", "shortcutsFileName",
         QVariant(QString(PlatformPaths::defaultPath(QStringLiteral("config/hotkeys.json"))))},
        {"userListsFilename", "userListsFilename",
         QVariant(QString(PlatformPaths::defaultPath(QStringLiteral("config/userLists.json"))))},
        {"optionalFieldsFilename", "optionalFieldsFilename",
         QVariant(
             QString(PlatformPaths::defaultPath(QStringLiteral("config/optionalFields.json"))))},
        {"helpFieldsFilename", "helpFieldsFilename",
         QVariant(QString(PlatformPaths::defaultPath(QStringLiteral("config/helpFields.json"))))},
        {"speciesCodeMapFilename", "speciesCodeMapFilename",
         QVariant(
             QString(PlatformPaths::defaultPath(QStringLiteral("config/speciesCodeMap.json"))))},
        {"speciesValidationListFilename", "speciesValidationListFilename",
         QVariant(QString(
             PlatformPaths::defaultPath(QStringLiteral("config/speciesValidationList.json"))))},
        {"useTPK", "useTPK", QVariant(bool(false))},
        {"noMap", "noMap", QVariant(bool(false))},
        // The basemap is an MBTiles file (over useTPK).
        {"useMBTiles", "useMBTiles", QVariant(bool(false))},
        {"serialGPS", "serialGPS", QVariant(bool(true))},
        {"internalGPS", "internalGPS", QVariant(bool(false))},
        {"exportDirName", "exportDirName",
         QVariant(QString(PlatformPaths::defaultPath(QStringLiteral("export"))))},
        {"tilePackageFilename", "tilePackageFilename", QVariant(QString(QString()))},
        {"mbtilesFilename", "mbtilesFilename", QVariant(QString(QString()))},
        {"tileFolderName", "tileFolderName",
         QVariant(QString(PlatformPaths::defaultPath(QStringLiteral("tile_folder"))))},
        {"geoJSONFilename", "geoJSONFilename", QVariant(QString(QString()))},
        {"timerSoundFilename", "timerSoundFilename",
         QVariant(
             QString(PlatformPaths::defaultFileUrl(QStringLiteral("sounds/hawk_call_2x.wav"))))},
        {"trackLogInterval", "trackLogInterval", QVariant(int(10))},
        {"startTimerSeconds", "startTimerSeconds", QVariant(int(120))},
        {"fixHdopLimit", "fixHdopLimit", QVariant(double(5.0))},
        {"fixAgeLimit", "fixAgeLimit", QVariant(int(10))},
        {"playTimerSound", "playTimerSound", QVariant(bool(true))},
        {"drawMapTrack", "drawMapTrack", QVariant(bool(true))},
        {"selectedSerialPort", "selectedSerialPort", QVariant(QString(QString()))},
        {"udpSelected", "udpSelected", QVariant(bool(false))},
        {"tcpSelected", "tcpSelected", QVariant(bool(true))},
        {"ipv4", "ipv4", QVariant(QString(QStringLiteral("127.0.0.1")))},
        {"ipPort", "ipPort", QVariant(int(10110))},
        {"bufferOneRadius", "bufferOneRadius", QVariant(int(50))},
        {"bufferTwoRadius", "bufferTwoRadius", QVariant(int(100))},
        {"bufferThreeRadius", "bufferThreeRadius", QVariant(int(150))},
        {"bufferFourRadius", "bufferFourRadius", QVariant(int(0))},
        {"maxMarkerSize", "maxMarkerSize", QVariant(int(40))},
        {"mapPath", "mapPath", QVariant(QString(QString()))},
        // The survey form's conditions; empty until the observer first sets them.
        {"surveyTransect", "surveyTransect", QVariant(QString())},
        {"surveyTxWidth", "surveyTxWidth", QVariant(QString())},
        {"surveyOnOffTransect", "surveyOnOffTransect", QVariant(QString())},
        {"surveyPortObserver", "surveyPortObserver", QVariant(QString())},
        {"surveyStarboardObserver", "surveyStarboardObserver", QVariant(QString())},
        {"surveyPortCondition", "surveyPortCondition", QVariant(QString())},
        {"surveyStarboardCondition", "surveyStarboardCondition", QVariant(QString())},
        {"surveyBeaufort", "surveyBeaufort", QVariant(QString())},
        {"surveyWeather", "surveyWeather", QVariant(QString())},
        {"surveyCloudCover", "surveyCloudCover", QVariant(QString())},
        {"surveyFogConc", "surveyFogConc", QVariant(QString())},
        {"surveyIceType", "surveyIceType", QVariant(QString())},
        {"surveyIceConc", "surveyIceConc", QVariant(QString())},
        {"surveyTripId", "surveyTripId", QVariant(QString())},
        {"surveyVessel", "surveyVessel", QVariant(QString())},
        // Empty only until the first start, which makes and stores one.
        {"stationId", "stationId", QVariant(QString())},
        {"archiveConnection", "archiveConnection", QVariant(QString())},
        {"paletteScheme", "paletteScheme", QVariant(QStringLiteral("Day"))},
        {"paletteAutomatic", "paletteAutomatic", QVariant(bool(false))},
    };
}

} // namespace

// restore() fills m_values before prepareDeferredSync() sets up the timer; a station id written by
// restore() goes out with Sync::Now, which needs no timer.
AppSettings::AppSettings(QObject* parent) : QObject(parent), m_store(new QSettings)
{
    restore();
    prepareDeferredSync();
}

AppSettings::AppSettings(const QString& iniFilePath, QObject* parent)
    : QObject(parent), m_store(new QSettings(iniFilePath, QSettings::IniFormat))
{
    restore();
    prepareDeferredSync();
}

// Flushes changes still waiting on m_syncSoon, so a Sync::Soon value set in the last syncDelayMs()
// is not lost at an orderly end.
AppSettings::~AppSettings()
{
    m_store->sync();
}

// The one name whose key differs, and it must match the key column of settingsTable():
// shortcutsFilename is written and read as shortcutsFileName.
QString AppSettings::storeKey(const QString& propertyName)
{
    return propertyName == QLatin1String("shortcutsFilename") ? QStringLiteral("shortcutsFileName")
                                                              : propertyName;
}

// Scans the table by property name, not by store key; an unknown name falls through to an invalid
// QVariant.
QVariant AppSettings::defaultValue(const QString& propertyName)
{
    for (const Setting& setting : settingsTable()) {
        if (propertyName == QLatin1String(setting.name)) {
            return setting.defaultValue;
        }
    }
    return {};
}

QVariantMap AppSettings::values() const
{
    return m_values;
}

void AppSettings::prepareDeferredSync()
{
    m_syncSoon.setSingleShot(true);
    m_syncSoon.setInterval(syncDelayMs());
    // Bound to this, so the connection ends with the object; one sync writes every change made
    // since the timer started.
    connect(&m_syncSoon, &QTimer::timeout, this, [this] { m_store->sync(); });
}

void AppSettings::restore()
{
    for (const Setting& setting : settingsTable()) {
        const QString name = QString::fromLatin1(setting.name);
        QVariant value = m_store->value(QString::fromLatin1(setting.key), setting.defaultValue);
        // Values come back from the store as text: give them the property's type.
        value.convert(setting.defaultValue.metaType());
        m_values.insert(name, value);
    }
    // Made once: every later start, and every run of the tools, finds the same id.
    if (stationId().isEmpty()) {
        setStationId(newStationId());
    }
}

QString AppSettings::newStationId()
{
    const QString host = QSysInfo::machineHostName().trimmed();
    const quint32 suffix = QRandomGenerator::system()->bounded(0x1000000u);
    // bounded(0x1000000) gives 0 to 0xffffff, which always fits six zero-padded lower-case hex
    // digits: suffix 2748 on host survey-pc gives survey-pc-000abc, and an empty host name gives
    // station-000abc.
    return (host.isEmpty() ? QStringLiteral("station") : host) + QLatin1Char('-') +
           QStringLiteral("%1").arg(suffix, 6, 16, QLatin1Char('0'));
}

void AppSettings::assign(const QString& name, const QVariant& value, void (AppSettings::*changed)(),
                         Sync sync)
{
    // An unchanged value writes nothing and emits nothing, so a view that writes back what it just
    // read causes no loop.
    if (m_values.value(name) == value) {
        return;
    }
    m_values.insert(name, value);
    m_store->setValue(storeKey(name), value);
    if (sync == Sync::Now) {
        // A pending deferred sync is stopped because the sync below writes those pending values as
        // well.
        m_syncSoon.stop();
        m_store->sync();
    } else if (!m_syncSoon.isActive()) {
        m_syncSoon.start();
    }
    // Emitted last, so a listener finds the new value in the getter and in the store.
    emit(this->*changed)();
}
