#include "CoreFixture.h"
#include "entry/DataExchange.h"
#include "entry/EntryConfiguration.h"
#include "position/SerialPortManager.h"
#include "position/UdpTcpHandler.h"
#include "shell/InputRules.h"
#include "shell/SettingsEditor.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/PickedPath.h"
#include "store/PlatformPaths.h"

#include <QSignalSpy>
#include <QtTest>

// What the Settings dialog edits and applies, on the whole core, without a window.
class TestSettingsEditor : public QObject
{
    Q_OBJECT

private slots:
    void inputRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fromOne"); // -1: refused
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("port");
        QTest::newRow("ten") << "10" << 10 << 10 << 10;
        QTest::newRow("zero") << "0" << -1 << 0 << -1;
        QTest::newRow("leading zero") << "010" << -1 << 10 << -1;
        QTest::newRow("empty") << "" << -1 << -1 << -1;
        QTest::newRow("sign") << "-5" << -1 << -1 << -1;
        QTest::newRow("blank inside") << "1 0" << -1 << -1 << -1;
        QTest::newRow("decimal") << "2.5" << -1 << -1 << -1;
        QTest::newRow("highest port") << "65535" << 65535 << 65535 << 65535;
        QTest::newRow("port too high") << "65536" << 65536 << 65536 << -1;
        QTest::newRow("too long for a number") << "99999999999" << -1 << -1 << -1;
    }

    void inputRules()
    {
        QFETCH(QString, text);
        QFETCH(int, fromOne);
        QFETCH(int, digits);
        QFETCH(int, port);
        QCOMPARE(InputRules::wholeNumberFromOne(text).value_or(-1), fromOne);
        QCOMPARE(InputRules::digits(text).value_or(-1), digits);
        QCOMPARE(InputRules::networkPort(text).value_or(-1), port);
    }

    void addressRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("broadcast") << "255.255.255.255" << true;
        QTest::newRow("part above 255") << "192.168.1.256" << false;
        QTest::newRow("three parts") << "10.0.1" << false;
        QTest::newRow("five parts") << "10.0.0.1.5" << false;
        QTest::newRow("empty part") << "10..0.1" << false;
        QTest::newRow("name") << "localhost" << false;
        QTest::newRow("empty") << "" << false;
    }

    void addressRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        QCOMPARE(InputRules::isIpv4Address(text), acceptable);
    }

    void pickedUrlBecomesALocalPath_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("path");
        QTest::newRow("Unix root") << "file:///home/obs/hotkeys.json"
                                   << "/home/obs/hotkeys.json";
        QTest::newRow("Windows drive") << "file:///C:/Pelagrin/hotkeys.json"
                                       << "C:/Pelagrin/hotkeys.json";
        QTest::newRow("percent escapes") << "file:///home/obs/My%20Files/caf%C3%A9.json"
                                         << "/home/obs/My Files/café.json";
        QTest::newRow("plain path kept") << "/data/tiles"
                                         << "/data/tiles";
    }

    void pickedUrlBecomesALocalPath()
    {
        QFETCH(QString, url);
        QFETCH(QString, path);
        QCOMPARE(PickedPath::fromUrl(url), path);
    }

    void pickersOpenInTheFolderOfTheCurrentPath()
    {
        QCOMPARE(PickedPath::folderUrlOf("/home/obs/hotkeys.json"), QString("file:///home/obs"));
        QCOMPARE(PickedPath::folderUrlOf("C:\\Pelagrin\\hotkeys.json"),
                 QString("file:///C:/Pelagrin"));
        QCOMPARE(PickedPath::folderUrlOf("file:///home/obs/sound.wav"),
                 QString("file:///home/obs"));
        QCOMPARE(PickedPath::folderUrlOf(""), QString());
    }

    // A picker with nothing chosen yet, and the import picker before any import, open in
    // the data folder rather than wherever the program was started from.
    void pickersWithoutAPathOpenInTheDataFolder()
    {
        CoreFixture f;
        const QString dataFolder = QUrl::fromLocalFile(PlatformPaths::defaultFolder()).toString();
        QVERIFY(dataFolder.startsWith("file:///"));
        SettingsEditor& editor = f.core.settingsEditor();
        for (const char* picker : {"GeoJsonFile", "MbtilesFile", "TilePackageFile"}) {
            QCOMPARE(editor.startFolder(picker), dataFolder);
        }
        QCOMPARE(DataExchange::importStartFolder(QString()), dataFolder);
        QCOMPARE(DataExchange::importStartFolder("/cruise/export/observations.csv"),
                 QString("file:///cruise/export"));
    }

    void pickersTakeEffectAtOnce()
    {
        CoreFixture f;
        SettingsEditor& editor = f.core.settingsEditor();
        editor.pick("HotkeysFile", "file:///cruise/hotkeys.json");
        QCOMPARE(f.core.settings().shortcutsFilename(), QString("/cruise/hotkeys.json"));
        QCOMPARE(editor.shortcutsFile(), QString("/cruise/hotkeys.json"));

        editor.pick("SpeciesCodeMapFile", "file:///cruise/codes.json");
        QCOMPARE(f.guard.messages("DEBUG").last(),
                 "SettingsDialog speciesCodeMapFileDialog, selected file: /cruise/codes.json");

        // The sound player takes a URL: the sound is kept as picked.
        editor.pick("TimerSoundFile", "file:///cruise/My%20Sounds/bell.wav");
        QCOMPARE(f.core.settings().timerSoundFilename(),
                 QString("file:///cruise/My%20Sounds/bell.wav"));
        QCOMPARE(editor.startFolder("TimerSoundFile"), QString("file:///cruise/My%20Sounds"));

        editor.pick("TileFolder", "file:///cruise/tiles");
        QCOMPARE(f.core.settings().tileFolderName(), QString("/cruise/tiles"));
        QCOMPARE(editor.startFolder("TileFolder"), QString("file:///cruise"));
    }

    void pendingValuesFollowOnlyAcceptableInput()
    {
        CoreFixture f;
        f.core.runStartupWork(); // OK rebuilds the lists from the sample configuration
        SettingsEditor& editor = f.core.settingsEditor();
        AppSettings& settings = f.core.settings();
        const int interval = settings.trackLogInterval();
        const int countdown = settings.startTimerSeconds();

        QVERIFY(!editor.editTrackLogInterval("")); // the field cleared
        QVERIFY(!editor.editStartTimerSeconds("0"));
        QVERIFY(editor.editBufferRadius(2, "0"));
        QVERIFY(!editor.editBufferRadius(1, "5 0"));
        QVERIFY(editor.editMaxMarkerSize("0"));
        editor.apply();

        QCOMPARE(settings.trackLogInterval(), interval);
        QCOMPARE(settings.startTimerSeconds(), countdown);
        QCOMPARE(settings.bufferThreeRadius(), 0);
        QCOMPARE(f.configuration.bufferRadius(2), 0);
        QCOMPARE(settings.maxMarkerSize(), 0);

        QVERIFY(editor.editTrackLogInterval("15"));
        QVERIFY(editor.editStartTimerSeconds("300"));
        QVERIFY(editor.editBufferRadius(0, "150"));
        editor.apply();
        QCOMPARE(settings.trackLogInterval(), 15);
        QCOMPARE(settings.startTimerSeconds(), 300);
        QCOMPARE(settings.bufferOneRadius(), 150);
        QCOMPARE(f.configuration.bufferRadius(0), 150);
    }

    void okHandsTheMapItsPathsBeforeTheViewKind()
    {
        CoreFixture f;
        f.core.runStartupWork();
        SettingsEditor& editor = f.core.settingsEditor();
        editor.pick("TilePackageFile", "file:///cruise/bering.tpkx");
        editor.pick("TileFolder", "file:///cruise/tiles");
        editor.chooseBasemap("TilePackage");
        // The window's flag follows the button at once; the map configuration at OK.
        QVERIFY(f.core.settings().useTPK());
        QVERIFY(!f.configuration.useTPK());

        QStringList trace;
        connect(&f.configuration, &MapConfiguration::tilePackageChanged,
                [&] { trace << "package " + f.configuration.tilePackageFile(); });
        connect(&f.configuration, &MapConfiguration::tileFolderSet,
                [&] { trace << "folder " + f.configuration.tileFolder(); });
        connect(&f.configuration, &MapConfiguration::mapSourceChanged,
                [&] { trace << QString("view kind %1").arg(f.configuration.useTPK()); });
        editor.apply();
        QCOMPARE(trace, QStringList({"package /cruise/bering.tpkx", "folder /cruise/tiles",
                                     "view kind 1"}));
    }

    // An empty tile folder is said to show the world map only while the tile-cache view
    // is the basemap: over a tile package nothing is said, back on tiles it is.
    void anEmptyTileFolderIsReportedOnlyForTheTileCacheView()
    {
        CoreFixture f;
        f.core.runStartupWork();
        QTemporaryDir empty;
        SettingsEditor& editor = f.core.settingsEditor();
        QStringList infos;
        connect(&f.core.log(), &DiagnosticLog::entryLogged,
                [&](const QString&, const QString& text) {
                    if (text.startsWith("No map tiles found in " + empty.path())) {
                        infos << text;
                    }
                });
        editor.pick("TilePackageFile", "file:///cruise/bering.tpkx");
        editor.pick("TileFolder", QUrl::fromLocalFile(empty.path()).toString());
        editor.chooseBasemap("TilePackage");
        editor.apply();
        QVERIFY(infos.isEmpty());
        editor.chooseBasemap("Tiles");
        editor.apply();
        QCOMPARE(infos, QStringList({"No map tiles found in " + empty.path() +
                                     ": the world map is shown"}));
    }

    void aNewSurveyAreaFileIsDrawnOnceAtOk()
    {
        CoreFixture f;
        f.core.runStartupWork();
        SettingsEditor& editor = f.core.settingsEditor();
        QSignalSpy added(&f.configuration, &MapConfiguration::geoJsonAdded);
        editor.pick("GeoJsonFile", "file:///cruise/transects.geojson");
        editor.apply();
        editor.apply(); // the same file again: not read again
        QCOMPARE(added.count(), 1);
        QCOMPARE(f.configuration.geoJsonList(), QVariantList({"/cruise/transects.geojson"}));
    }

    void basemapChoiceTakesEffectAtOnce()
    {
        CoreFixture f;
        SettingsEditor& editor = f.core.settingsEditor();
        AppSettings& settings = f.core.settings();
        settings.setTileFolderName("/cruise/tiles");
        editor.chooseBasemap("NoMap");
        QVERIFY(settings.noMap());
        QVERIFY(!settings.useTPK());
        editor.chooseBasemap("Tiles");
        QVERIFY(!settings.noMap());
        QCOMPARE(editor.tileFolder(), QString("/cruise/tiles")); // refilled from the settings
        QCOMPARE(editor.basemap(), SettingsEditor::Tiles);
    }

    // MBTiles and its file are kept like the other basemaps: a restart shows the same
    // choice and hands the map the same file.
    void anMbtilesBasemapSurvivesARestart()
    {
        QTemporaryDir dir;
        const QString file = "/cruise/bering.mbtiles";
        {
            CoreOn first(dir.filePath("storage"), dir.filePath("settings.ini"));
            first.core.runStartupWork();
            SettingsEditor& editor = first.core.settingsEditor();
            editor.pick("MbtilesFile", "file://" + file);
            editor.chooseBasemap("MBTiles");
            QVERIFY(first.core.settings().useMBTiles());
            QVERIFY(!first.core.settings().useTPK());
            QVERIFY(!first.core.settings().noMap());
            QCOMPARE(editor.basemapName(), QString("MBTiles"));
            editor.apply();
            QCOMPARE(first.configuration.mbtilesFile(), file);
        }
        CoreOn second(dir.filePath("storage"), dir.filePath("settings.ini"));
        second.core.runStartupWork();
        SettingsEditor& editor = second.core.settingsEditor();
        QCOMPARE(editor.basemapName(), QString("MBTiles"));
        QCOMPARE(editor.mbtilesFile(), file);
        QCOMPARE(second.configuration.mbtilesFile(), file);
        editor.chooseBasemap("TilePackage");
        QVERIFY(!second.core.settings().useMBTiles());
        QVERIFY(second.core.settings().useTPK());
        QCOMPARE(editor.basemapName(), QString("TilePackage"));
    }

    void locationSourceChoice()
    {
        CoreFixture f;
        f.core.runStartupWork();
        SettingsEditor& editor = f.core.settingsEditor();
        AppSettings& settings = f.core.settings();
        SerialPortManager serial;
        UdpTcpHandler network;
        QVERIFY(network.bindSocket("127.0.0.1", 0));
        settings.setSerialGPS(false);

        editor.chooseLocationSource("SerialGps", &serial, &network);
        QVERIFY(editor.serialPanelShown());
        QVERIFY(!editor.networkPanelShown());
        QVERIFY(!settings.serialGPS()); // until OK
        editor.apply();
        QVERIFY(settings.serialGPS());
        QVERIFY(!settings.internalGPS());

        editor.chooseLocationSource("NetworkStream", &serial, &network);
        QVERIFY(!settings.serialGPS()); // at once
        QVERIFY(editor.networkPanelShown());

        editor.chooseLocationSource("Internal", &serial, &network);
        QVERIFY(settings.internalGPS());     // at once
        QVERIFY(editor.networkPanelShown()); // the panels stay as they were
        editor.apply();
        QVERIFY(settings.internalGPS());
        QVERIFY(!settings.serialGPS());
    }

    // Leaving the dialog without OK drops the typed values and the ticked boxes; what the
    // pickers did stays, and a later OK writes the stored values back unchanged.
    void discardedEditsAreNotAppliedByTheNextOk()
    {
        CoreFixture f;
        f.core.runStartupWork();
        SettingsEditor& editor = f.core.settingsEditor();
        AppSettings& settings = f.core.settings();
        const int interval = settings.trackLogInterval();
        const int ring = settings.bufferTwoRadius();
        const bool sound = settings.playTimerSound();
        QVERIFY(editor.editTrackLogInterval("42"));
        QVERIFY(editor.editBufferRadius(1, "999"));
        editor.setPlayTimerSound(!sound);
        editor.pick("HotkeysFile", "file:///cruise/hotkeys.json");
        QSignalSpy refilled(&editor, &SettingsEditor::editsDiscarded);

        editor.discardEdits();
        QCOMPARE(refilled.count(), 1);
        QCOMPARE(editor.trackLogInterval(), interval);
        QCOMPARE(editor.bufferRadii().at(1).toInt(), ring);
        QCOMPARE(editor.playTimerSound(), sound);
        QCOMPARE(editor.shortcutsFile(), QString("/cruise/hotkeys.json"));

        editor.apply();
        QCOMPARE(settings.trackLogInterval(), interval);
        QCOMPARE(settings.bufferTwoRadius(), ring);
        QCOMPARE(settings.playTimerSound(), sound);
        QCOMPARE(settings.shortcutsFilename(), QString("/cruise/hotkeys.json"));
    }

    void archiveConnectionKeepsNoPassword_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        QTest::newRow("key and values") << "host=archive.example.org dbname=seabirds "
                                           "sslmode=verify-full"
                                        << true;
        QTest::newRow("URI") << "postgresql://aurora@archive.example.org/seabirds" << true;
        QTest::newRow("service") << "service=seabirds" << true;
        QTest::newRow("none") << "" << true;
        QTest::newRow("password") << "host=archive.example.org password=secret" << false;
        QTest::newRow("empty password") << "host=archive.example.org password=" << false;
        QTest::newRow("password in a URI")
            << "postgresql://aurora:secret@archive/seabirds" << false;
        QTest::newRow("unreadable") << "host='archive" << false;
    }

    // The archive's connection string reaches the settings at OK only without a password;
    // the station id with any text but empty.
    void archiveConnectionKeepsNoPassword()
    {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        CoreFixture f;
        f.core.runStartupWork();
        SettingsEditor& editor = f.core.settingsEditor();
        AppSettings& settings = f.core.settings();
        settings.setArchiveConnection("service=before");
        const QString station = settings.stationId();
        QVERIFY(!station.isEmpty());
        editor.discardEdits();

        QCOMPARE(editor.editArchiveConnection(text), kept);
        QCOMPARE(editor.archiveConnectionProblem().isEmpty(), kept);
        QVERIFY(!editor.editStationId("  "));
        QVERIFY(editor.editStationId(" aurora-port "));
        editor.apply();
        QCOMPARE(settings.archiveConnection(), kept ? text : QString("service=before"));
        QCOMPARE(settings.stationId(), QString("aurora-port"));
        QVERIFY(!settings.archiveConnection().contains("secret"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsEditor)
#include "tst_SettingsEditor.moc"
