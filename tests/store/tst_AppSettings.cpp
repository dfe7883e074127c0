/*
 * Tests AppSettings, which is backed by the INI file whose path its constructor takes. The tests
 * cover the defaults on a first run, a station id made once and kept in the file, and setter
 * values read back by a later instance on the same file. They also check that the ring radii and
 * marker cap agree with MapConfiguration. Every test works in a QTemporaryDir, so the file is
 * absent at the start and the first instance sees a first run.
 */
#include "map/MapConfiguration.h"
#include "store/AppSettings.h"
#include "store/PlatformPaths.h"

#include <QSettings>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    void firstRunShowsTheDefaults_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");

        // The folder defaults are this prefix joined with no separator, so these rows hold only
        // when defaultFolder() ends with one.
        const QString home = PlatformPaths::defaultFolder();
        QTest::newRow("width") << "width" << QVariant(1280);
        QTest::newRow("height") << "height" << QVariant(800);
        QTest::newRow("record") << "record" << QVariant(0);
        QTest::newRow("hotkeys") << "shortcutsFilename" << QVariant(home + "config/hotkeys.json");
        QTest::newRow("validation list") << "speciesValidationListFilename"
                                         << QVariant(home + "config/speciesValidationList.json");
        QTest::newRow("export folder") << "exportDirName" << QVariant(home + "export");
        QTest::newRow("tile folder") << "tileFolderName" << QVariant(home + "tile_folder");
        QTest::newRow("sound") << "timerSoundFilename"
                               << QVariant("file://" + home + "sounds/hawk_call_2x.wav");
        // An empty QString is the default for every file setting that has no bundled file, such as
        // this one, mbtilesFilename and mapPath.
        QTest::newRow("tile package") << "tilePackageFilename" << QVariant(QString());
        QTest::newRow("serial GPS") << "serialGPS" << QVariant(true);
        QTest::newRow("internal GPS") << "internalGPS" << QVariant(false);
        QTest::newRow("TCP") << "tcpSelected" << QVariant(true);
        QTest::newRow("UDP") << "udpSelected" << QVariant(false);
        QTest::newRow("address") << "ipv4" << QVariant("127.0.0.1");
        QTest::newRow("port") << "ipPort" << QVariant(10110); // the NMEA port of IEC 61162-450
        QTest::newRow("track interval") << "trackLogInterval" << QVariant(10);
        QTest::newRow("countdown") << "startTimerSeconds" << QVariant(120);
        QTest::newRow("sound on") << "playTimerSound" << QVariant(true);
        QTest::newRow("draw track") << "drawMapTrack" << QVariant(true);
        QTest::newRow("ring 1") << "bufferOneRadius" << QVariant(50);
        QTest::newRow("ring 4") << "bufferFourRadius" << QVariant(0);
        QTest::newRow("marker cap") << "maxMarkerSize" << QVariant(40);
        QTest::newRow("no map") << "noMap" << QVariant(false);
        QTest::newRow("tile package map") << "useTPK" << QVariant(false);
        QTest::newRow("MBTiles map") << "useMBTiles" << QVariant(false);
        QTest::newRow("MBTiles file") << "mbtilesFilename" << QVariant(QString());
        QTest::newRow("map path") << "mapPath" << QVariant(QString());
        QTest::newRow("fix HDOP limit") << "fixHdopLimit" << QVariant(5.0);
        QTest::newRow("fix age limit") << "fixAgeLimit" << QVariant(10);
        QTest::newRow("automatic scheme") << "paletteAutomatic" << QVariant(false);
    }

    void firstRunShowsTheDefaults()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        AppSettings settings(dir.filePath("settings.ini"));
        // Each row reads a Qt property by name; a name with no such property gives an invalid
        // QVariant and fails the comparison.
        QCOMPARE(settings.property(property.toLatin1()), expected);
        // This pins the number of entries in values() at 56, so adding or removing a setting fails
        // every row until this count is updated.
        QCOMPARE(settings.values().size(), 56);
    }

    // The station id is made on the first start from the host name, stored at once, and
    // found again by every later start; another installation makes another one.
    void stationIdIsMadeOnceAndKept()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath("settings.ini");
        QString made;
        {
            // The inner scope destroys this instance before the INI file is read raw, so the raw
            // read below sees what it left on disk.
            AppSettings first(store);
            made = first.stationId();
        }
        // Only the host-name prefix and the dash are fixed; the rest of the id is not checked
        // here.
        QVERIFY(made.startsWith(QSysInfo::machineHostName() + "-"));
        QCOMPARE(QSettings(store, QSettings::IniFormat).value("stationId").toString(), made);
        QCOMPARE(AppSettings(store).stationId(), made);
        // A different settings file gets a different id even on the same host, so the part after
        // the dash must differ between installations.
        QVERIFY(AppSettings(dir.filePath("other.ini")).stationId() != made);

        AppSettings edited(store);
        // A set id replaces the generated one and is what a new instance reads back.
        edited.setStationId("ship-port");
        QCOMPARE(AppSettings(store).stationId(), QString("ship-port"));
    }

    void changesSurviveARestart()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath("settings.ini");
        {
            AppSettings first(store);
            // The spy counts emissions across both calls that set the tile folder; the second call
            // sets the same value and must not emit.
            QSignalSpy changed(&first, &AppSettings::tileFolderNameChanged);
            first.setTileFolderName("/data/tiles");
            first.setShortcutsFilename("/data/keys.json");
            first.setBufferTwoRadius(250);
            first.setPlayTimerSound(false);
            first.setWidth(1400);
            first.setTileFolderName("/data/tiles"); // unchanged: no second signal
            QCOMPARE(changed.count(), 1);
        }
        AppSettings second(store);
        QCOMPARE(second.tileFolderName(), QString("/data/tiles"));
        QCOMPARE(second.shortcutsFilename(), QString("/data/keys.json"));
        QCOMPARE(second.bufferTwoRadius(), 250);
        QCOMPARE(second.playTimerSound(), false);
        QCOMPARE(second.width(), 1400);

        QSettings raw(store, QSettings::IniFormat);
        // The key stored in the file is spelled shortcutsFileName, unlike the property
        // shortcutsFilename, and the check on the next line pins that only this spelling is
        // written.
        QCOMPARE(raw.value("shortcutsFileName").toString(), QString("/data/keys.json"));
        QVERIFY(!raw.contains("shortcutsFilename"));
        QCOMPARE(raw.value("tileFolderName").toString(), QString("/data/tiles"));
    }

    // The settings and the map configuration start from the same radii and marker cap,
    // without the settings asking the map.
    void mapDefaultsMatchTheMapConfiguration()
    {
        QTemporaryDir dir;
        AppSettings settings(dir.filePath("settings.ini"));
        MapConfiguration map;
        // Index 0 to 3 of bufferRadius pairs with rings One to Four of the settings.
        QCOMPARE(settings.bufferOneRadius(), map.bufferRadius(0));
        QCOMPARE(settings.bufferTwoRadius(), map.bufferRadius(1));
        QCOMPARE(settings.bufferThreeRadius(), map.bufferRadius(2));
        QCOMPARE(settings.bufferFourRadius(), map.bufferRadius(3));
        QCOMPARE(settings.maxMarkerSize(), map.maxMarkerSize());
        // The literal list pins the values themselves, so the two sides cannot drift apart
        // together unnoticed.
        QCOMPARE(QList<int>({map.bufferRadius(0), map.bufferRadius(1), map.bufferRadius(2),
                             map.bufferRadius(3), map.maxMarkerSize()}),
                 QList<int>({50, 100, 150, 0, 40}));
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_AppSettings.moc"
