import QtQuick
import QtQuick.Controls.Basic
import PelagrinWidgetLibrary 1.0

// The main window's tool bar: settings, the Data and Map menus, the review date,
// the vessel speed, the GPS indicator, help, clearing and leaving.
ToolBar {
    id: toolBar

    signal settingsRequested()
    signal helpRequested()
    signal resetSerialPortRequested()
    signal exportRequested()
    signal importRequested()
    signal esasExportRequested()
    signal dwcaExportRequested()
    signal gisExportRequested()
    signal distanceExportRequested()
    signal archivePushRequested()
    // The day report for the chosen review date (or today).
    signal dayReportRequested(string date)
    signal clearDataRequested()
    signal downloadTilesRequested()
    signal exitRequested()
    // The review grid for the chosen date (or all dates) is wanted.
    signal editDataRequested(string date)

    property alias editDataInput: editDataInput

    padding: 4

    Row {
        spacing: 5

        PelagrinToolButton {
            objectName: "settingsButton"
            text: "Settings"
            onClicked: toolBar.settingsRequested()
        }

        PelagrinMenuButton {
            text: "Data"
            Action { text: "Edit Data"; onTriggered: toolBar.editDataRequested(editDataInput.currentText) }
            Action { text: "export CSV"; onTriggered: toolBar.exportRequested() }
            Action { text: "Import Data"; onTriggered: toolBar.importRequested() }
            Action { text: "Export ESAS"; onTriggered: toolBar.esasExportRequested() }
            Action { text: "Export GIS"; onTriggered: toolBar.gisExportRequested() }
            Action { text: "Export Darwin Core Archive..."; onTriggered: toolBar.dwcaExportRequested() }
            Action {
                text: "Export distance-sampling table..."
                onTriggered: toolBar.distanceExportRequested()
            }
            Action {
                text: "Push to Archive"
                enabled: archiveExchange.available
                onTriggered: toolBar.archivePushRequested()
            }
            Action { text: "Day Report"; onTriggered: toolBar.dayReportRequested(editDataInput.currentText) }
            Action { text: "Clear Data"; onTriggered: toolBar.clearDataRequested() }
        }

        PelagrinMenuButton {
            text: "Map"
            Action { text: "Download Tiles"; onTriggered: toolBar.downloadTilesRequested() }
            Action { text: "Recenter"; onTriggered: mapHandler.recenter() }
            Action { text: "Clear Tracklog"; onTriggered: trackLogger.clearTrack() }
            Action { text: "Reset Serial Port"; onTriggered: toolBar.resetSerialPortRequested() }
        }

        // The review date: today, the earlier dates with rows, "all dates".
        ComboBox {
            id: editDataInput
            objectName: "editDataInput"
            font.pixelSize: 12
            width: 140
            height: 30
            model: gridDataModel.dates
        }

        Text {
            text: "Vessel speed (knots): "
            font.pixelSize: 14
            color: appPalette.text
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            width: 50
            height: 30
            color: "transparent"
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "vesselSpeedText"
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 14
                font.bold: true
                text: mapHandler.vesselSpeed < 0 ? "N/A"
                                                 : String(Math.round(mapHandler.vesselSpeed * 100) / 100)
                color: mapHandler.vesselSpeedSource === "gps" ? appPalette.speedFromGps
                     : mapHandler.vesselSpeedSource === "calculated" ? appPalette.speedCalculated
                                                                     : appPalette.speedNone
            }
            PelagrinTooltip {
                text: "Vessel speed in knots. Yellow indicates value was calculated from gps position. Green indicates value was included in GPS NMEA stream."
            }
        }

        Button {
            objectName: "gpsIndicator"
            text: "GPS"
            enabled: false
            height: 30
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Text { text: "GPS"; color: appPalette.indicatorText; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter; font.pixelSize: 14 }
            background: Rectangle { radius: 5; implicitWidth: 50; color: fixColors.of(fixWatch.state) }
            FixStateColors { id: fixColors }
        }

        PelagrinToolButton {
            objectName: "paletteButton"
            text: paletteSwitch.automatic ? paletteSwitch.scheme + " (auto)" : paletteSwitch.scheme
            // A click leaves the keyboard where it was (keying goes on).
            focusPolicy: Qt.NoFocus
            onClicked: paletteSwitch.step()
            PelagrinTooltip {
                text: "Colour scheme (F9): Day, Dusk, Night, and back through Dusk at dawn. Automatic (in Settings) follows the sun at the current fix."
            }
        }

        PelagrinToolButton {
            text: "?"
            onClicked: toolBar.helpRequested()
            PelagrinTooltip { field: "help" }
        }

        PelagrinToolButton {
            text: "Clear Fields"
            onClicked: observationLifecycle.clearObs()
        }

        PelagrinToolButton {
            objectName: "exitButton"
            text: "Exit"
            onClicked: toolBar.exitRequested()
        }
    }
}
