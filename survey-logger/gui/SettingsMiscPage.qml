import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The Miscellaneous tab: track log, countdown and its sound, map track, markers, the
// programme archive (station id and connection) and the GPS source with its panels.
ColumnLayout {
    id: page
    required property var dialog
    spacing: 6

    GridLayout {
        columns: 2
        columnSpacing: 10

        Label { text: "Track Log Capture Rate (1 pt/x seconds)" }
        SettingsNumberField {
            objectName: "trackLogField"
            Layout.preferredWidth: 35
            value: settingsEditor.trackLogInterval
            onEdited: text => settingsEditor.editTrackLogInterval(text)
        }
        Label { text: "GPS fix shown amber above HDOP" }
        SettingsNumberField {
            objectName: "fixHdopLimitField"
            Layout.preferredWidth: 50
            value: settingsEditor.fixHdopLimit
            onEdited: text => settingsEditor.editFixHdopLimit(text)
        }
        Label { text: "GPS fix shown amber older than (seconds)" }
        SettingsNumberField {
            objectName: "fixAgeLimitField"
            Layout.preferredWidth: 50
            value: settingsEditor.fixAgeLimit
            onEdited: text => settingsEditor.editFixAgeLimit(text)
        }
        Label { text: "Timer duraction (seconds)" }
        SettingsNumberField {
            objectName: "timerField"
            Layout.preferredWidth: 85
            value: settingsEditor.startTimerSeconds
            onEdited: text => settingsEditor.editStartTimerSeconds(text)
        }
        Label { text: "Timer sound" }
        CheckBox {
            objectName: "timerSoundCheckBox"
            text: "enabled"
            checked: settingsEditor.playTimerSound
            onToggled: settingsEditor.playTimerSound = checked
        }
        Label { text: "Timer sound file" }
        TextField {
            objectName: "timerSoundField"
            readOnly: true
            Layout.preferredWidth: 275
            text: settingsEditor.timerSoundFile
            background: Rectangle { color: appPalette.formBackground }
            TapHandler {
                onTapped: page.dialog.pickFile("TimerSoundFile", "Select a wav file containing the desired timer sound", "wav")
            }
        }
        Item { width: 1; height: 1 }
        Button {
            objectName: "testSoundButton"
            text: "Test Sound"
            onClicked: countdown.testSound()
        }
        Label { text: "Draw Map Track" }
        CheckBox {
            text: "enabled"
            checked: settingsEditor.drawMapTrack
            onToggled: settingsEditor.drawMapTrack = checked
        }
        Label { text: "Colour scheme" }
        CheckBox {
            objectName: "paletteAutomaticCheckBox"
            text: "Automatic (by the sun at the current fix)"
            checked: paletteSwitch.automatic
            onToggled: paletteSwitch.automatic = checked
        }
        Label { text: "Maximum marker size (0 hides markers)" }
        SettingsNumberField {
            objectName: "markerSizeField"
            Layout.preferredWidth: 85
            value: settingsEditor.maxMarkerSize
            onEdited: text => settingsEditor.editMaxMarkerSize(text)
        }
        Label { text: "Station id (archive)" }
        SettingsTextField {
            objectName: "stationIdField"
            Layout.preferredWidth: 275
            value: settingsEditor.stationId
            onEdited: text => settingsEditor.editStationId(text)
        }
        Label { text: "Archive connection (no password)" }
        SettingsTextField {
            objectName: "archiveConnectionField"
            Layout.preferredWidth: 275
            placeholderText: "host=... dbname=... user=... sslmode=verify-full"
            value: settingsEditor.archiveConnection
            onEdited: text => settingsEditor.editArchiveConnection(text)
        }
        Item { width: 1; height: 1; visible: archiveProblem.visible }
        Label {
            id: archiveProblem
            objectName: "archiveConnectionProblem"
            Layout.preferredWidth: 275
            wrapMode: Text.Wrap
            visible: text !== ""
            color: appPalette.alertText
            text: settingsEditor.archiveConnectionProblem
        }
        Label { text: "Select Location Source"; font.bold: true }
        Item { width: 1; height: 1 }
    }

    RowLayout {
        id: sourceChoices
        spacing: 10
        ButtonGroup { id: sourceGroup }
        SettingsChoiceButton {
            objectName: "serialChoice"
            text: "GPS over Serial"
            hint: "Use a gps providing NMEA data over a serial port."
            ButtonGroup.group: sourceGroup
            checked: settingsEditor.locationSource === "SerialGps"
            onClicked: settingsEditor.chooseLocationSource("SerialGps", page.dialog.serialPort, page.dialog.network)
        }
        SettingsChoiceButton {
            objectName: "networkChoice"
            text: "TCP/IP NMEA stream"
            hint: "Read a NMEA GPS stream over UDP or TCP."
            ButtonGroup.group: sourceGroup
            checked: settingsEditor.locationSource === "NetworkStream"
            onClicked: settingsEditor.chooseLocationSource("NetworkStream", page.dialog.serialPort, page.dialog.network)
        }
        SettingsChoiceButton {
            objectName: "internalChoice"
            text: "Internal"
            hint: "Use the internal location service provided by your computer."
            ButtonGroup.group: sourceGroup
            checked: settingsEditor.locationSource === "Internal"
            onClicked: settingsEditor.chooseLocationSource("Internal", page.dialog.serialPort, page.dialog.network)
        }
    }

    // Both panels lie in the same place, 10 pixels below the choices.
    Item {
        Layout.topMargin: 10
        Layout.preferredWidth: sourceChoices.width
        Layout.preferredHeight: Math.max(serialPanelView.implicitHeight, networkPanelView.implicitHeight)
        SerialPortDialog {
            id: serialPanelView
            objectName: "serialPortDialog"
            width: parent.width
            visible: settingsEditor.serialPanelShown
        }
        UdpTcpSetupDialog {
            id: networkPanelView
            objectName: "udpTcpSetupDialog"
            width: parent.width
            visible: settingsEditor.networkPanelShown
        }
    }
}
