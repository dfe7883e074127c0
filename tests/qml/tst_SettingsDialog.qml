import QtQuick
import QtTest
import "qrc:/gui"

// The real Settings dialog over the real core: pickers and the basemap choice take
// effect at once and survive Cancel; typed values wait for OK and Cancel drops them.
Item {
    id: root
    width: 900
    height: 800

    SettingsDialog {
        id: dialog
        width: 700
        height: 700
    }

    SignalSpy { id: soundRequests; target: countdown; signalName: "playRequested" }

    TestCase {
        name: "SettingsDialog"
        when: windowShown

        // The other view tests run on the same core: what these tests pick is put back.
        property string hotkeys: ""
        property string sound: ""
        function initTestCase() {
            hotkeys = appSettings.shortcutsFilename
            sound = appSettings.timerSoundFilename
        }
        function cleanupTestCase() {
            settingsEditor.pick("HotkeysFile", hotkeys)
            settingsEditor.pick("TimerSoundFile", sound)
            settingsEditor.pick("MbtilesFile", "")
        }

        function cleanup() {
            if (dialog.opened)
                dialog.reject()
        }

        function openAt(tab) {
            dialog.open()
            tryCompare(dialog, "opened", true)
            dialog.tabBar.currentIndex = tab
        }

        function test_pickedHotkeyFileSurvivesCancel() {
            openAt(0)
            dialog.pickerTarget = "HotkeysFile"
            dialog.acceptPicked("file:///cruise/config/hotkeys%202.json")
            dialog.reject()
            compare(appSettings.shortcutsFilename, "/cruise/config/hotkeys 2.json")
            const row = findChild(dialog.contentItem, "hotkeysRow")
            compare(row.path, "/cruise/config/hotkeys 2.json")
        }

        function test_tilesSwitchesTheBasemapAtOnceEvenIfCancelled() {
            appSettings.useTPK = true
            openAt(0)
            const tiles = findChild(dialog.contentItem, "tilesChoice")
            verify(tiles)
            mouseClick(tiles)
            verify(!appSettings.useTPK)
            verify(!appSettings.noMap)
            dialog.reject()
            verify(!appSettings.useTPK)
            const row = findChild(dialog.contentItem, "basemapRow")
            compare(row.label, "Tile Folder")
        }

        function test_mbtilesChoiceOffersOnlyMbtilesFiles() {
            openAt(0)
            const mbtiles = findChild(dialog.contentItem, "mbtilesChoice")
            verify(mbtiles)
            mouseClick(mbtiles)
            verify(appSettings.useMBTiles)
            verify(!appSettings.useTPK)
            verify(!appSettings.noMap)
            const row = findChild(dialog.contentItem, "basemapRow")
            compare(row.label, "MBTiles File")
            row.changeRequested()
            const picker = findChild(dialog, "settingsFilePicker")
            verify(picker)
            compare(picker.nameFilters, ["MBTiles files (*.mbtiles)"])
            compare(picker.defaultSuffix, "mbtiles")
            picker.reject()
            dialog.acceptPicked("file:///cruise/maps/bering.mbtiles")
            compare(row.path, "/cruise/maps/bering.mbtiles")
            compare(appSettings.mbtilesFilename, "/cruise/maps/bering.mbtiles")
            // The other view tests run on the tile-cache view.
            settingsEditor.chooseBasemap("Tiles")
            verify(!appSettings.useMBTiles)
        }

        function test_pickedSoundIsStoredAsAFileUrl() {
            openAt(2)
            dialog.pickerTarget = "TimerSoundFile"
            dialog.acceptPicked("file:///cruise/sounds/bell.wav")
            compare(appSettings.timerSoundFilename, "file:///cruise/sounds/bell.wav")
            compare(findChild(dialog.contentItem, "timerSoundField").text,
                    "file:///cruise/sounds/bell.wav")
        }

        function test_testSoundPlaysAtOnce() {
            openAt(2)
            soundRequests.clear()
            const button = findChild(dialog.contentItem, "testSoundButton")
            verify(button)
            mouseClick(button)
            compare(soundRequests.count, 1)
        }

        function test_typedValuesWaitForOkAndCancelDropsThem() {
            const before = appSettings.trackLogInterval
            openAt(2)
            const field = findChild(dialog.contentItem, "trackLogField")
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_5)
            compare(appSettings.trackLogInterval, before)
            dialog.reject()
            compare(appSettings.trackLogInterval, before)

            openAt(2)
            compare(field.text, String(before)) // what was cancelled is gone
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_5)
            dialog.accept()
            compare(appSettings.trackLogInterval, 25)

            openAt(2)
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Backspace) // an empty field keeps the last acceptable value
            dialog.accept()
            compare(appSettings.trackLogInterval, 25)
            openAt(2)
            compare(field.text, "25")
            appSettings.trackLogInterval = before
        }

        // Whether item is shown and wholly inside the Miscellaneous page's visible part.
        function inSight(item) {
            const page = findChild(dialog.contentItem, "miscellaneousTab")
            const at = item.mapToItem(page, 0, 0)
            return item.visible && at.x >= 0 && at.y >= 0 && at.x + item.width <= page.width
                    && at.y + item.height <= page.height
        }

        // Turns the mouse wheel over the Miscellaneous page, as the observer does, until
        // item is in sight: the rows below the dialog's lower edge are clicked only then.
        function wheelIntoSight(item) {
            verify(item)
            const page = findChild(dialog.contentItem, "miscellaneousTab")
            for (let turn = 0; turn < 40 && !inSight(item); ++turn) {
                const below = item.mapToItem(page, 0, 0).y > page.height / 2
                mouseWheel(page, page.width / 2, page.height / 2, 0, below ? -120 : 120)
                wait(20)
            }
            tryVerify(() => inSight(item), 2000, item.objectName + " is in sight")
        }

        function typeInto(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        // The station id and the archive's connection string wait for OK like the numbers;
        // a connection string with a password is shown refused and never stored.
        function test_archiveFieldsWaitForOkAndRefuseAPassword() {
            const station = appSettings.stationId
            const connection = appSettings.archiveConnection
            openAt(2)
            const stationField = findChild(dialog.contentItem, "stationIdField")
            const archiveField = findChild(dialog.contentItem, "archiveConnectionField")
            const problem = findChild(dialog.contentItem, "archiveConnectionProblem")
            compare(stationField.text, station)
            typeInto(stationField, "ship-port")
            typeInto(archiveField, "host=a password=x")
            verify(problem.visible)
            compare(appSettings.stationId, station)
            dialog.accept()
            compare(appSettings.stationId, "ship-port")
            compare(appSettings.archiveConnection, connection)

            openAt(2)
            typeInto(archiveField, "service=seabirds")
            verify(!problem.visible)
            dialog.accept()
            compare(appSettings.archiveConnection, "service=seabirds")
            appSettings.stationId = station
            appSettings.archiveConnection = connection
        }

        function test_cancelledCheckBoxIsUnticked() {
            const before = appSettings.playTimerSound
            openAt(2)
            const box = findChild(dialog.contentItem, "timerSoundCheckBox")
            mouseClick(box)
            compare(box.checked, !before)
            dialog.reject()
            openAt(2)
            compare(box.checked, before)
            dialog.accept()
            compare(appSettings.playTimerSound, before)
        }

        function test_serialPanelShowsForTheSerialSource() {
            openAt(2)
            const serial = findChild(dialog.contentItem, "serialChoice")
            wheelIntoSight(serial)
            mouseClick(serial)
            verify(findChild(dialog.contentItem, "serialPortDialog").visible)
            verify(!findChild(dialog.contentItem, "udpTcpSetupDialog").visible)
            compare(findChild(dialog.contentItem, "serialStatus").text, "Not Connected")
            const network = findChild(dialog.contentItem, "networkChoice")
            wheelIntoSight(network)
            mouseClick(network)
            verify(findChild(dialog.contentItem, "udpTcpSetupDialog").visible)
            verify(!appSettings.serialGPS)
        }

        function test_networkPanelSaysWhatTheAddressNames() {
            const address = appSettings.ipv4
            const udp = appSettings.udpSelected
            openAt(2)
            const network = findChild(dialog.contentItem, "networkChoice")
            wheelIntoSight(network)
            mouseClick(network)
            networkPanel.chooseUdp()
            const field = findChild(dialog.contentItem, "addressField")
            wheelIntoSight(field)
            field.forceActiveFocus()
            field.selectAll()
            for (const c of "239.192.0.1")
                keyClick(c)
            const kind = findChild(dialog.contentItem, "addressKind")
            tryCompare(kind, "text", "Multicast group: joined on every interface")
            verify(kind.visible)
            networkPanel.chooseTcp()
            compare(kind.text, "Multicast group: for UDP only")
            keyClick(Qt.Key_Backspace) // "239.192.0." is no address: nothing said
            compare(kind.text, "")
            verify(!kind.visible)
            networkPanel.editAddress(address)
            if (udp)
                networkPanel.chooseUdp()
            else
                networkPanel.chooseTcp()
        }
    }
}
