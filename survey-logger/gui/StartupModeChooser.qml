import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Asked at start: acquire positions and observations, or review recorded data.
Window {
    id: chooser
    objectName: "modeChooser"

    signal acquisitionChosen()
    signal editChosen()

    title: "Pelagrin"
    width: 500
    height: 100
    modality: Qt.WindowModal
    flags: Qt.Window | Qt.CustomizeWindowHint | Qt.WindowTitleHint | Qt.WindowSystemMenuHint
           | Qt.WindowMinMaxButtonsHint | Qt.WindowStaysOnTopHint
    color: appPalette.controlsWindow ?? "white"

    // The controls' own colours (dialogs, menus, pop-ups, fields) from the palette; the
    // style's own by day.
    palette.window: appPalette.controlsWindow
    palette.windowText: appPalette.controlsWindowText
    palette.base: appPalette.controlsBase
    palette.alternateBase: appPalette.controlsAlternateBase
    palette.text: appPalette.controlsText
    palette.button: appPalette.controlsButton
    palette.buttonText: appPalette.controlsButtonText
    palette.brightText: appPalette.controlsBrightText
    palette.light: appPalette.controlsLight
    palette.midlight: appPalette.controlsMidlight
    palette.mid: appPalette.controlsMid
    palette.dark: appPalette.controlsDark
    palette.shadow: appPalette.controlsShadow
    palette.highlight: appPalette.controlsHighlight
    palette.highlightedText: appPalette.controlsHighlightedText
    palette.toolTipBase: appPalette.controlsToolTipBase
    palette.toolTipText: appPalette.controlsToolTipText
    palette.placeholderText: appPalette.controlsPlaceholderText
    palette.link: appPalette.controlsLink

    RowLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10
        Button {
            objectName: "acquisitionModeButton"
            text: "Acquisition Mode"
            font.pointSize: 20
            Layout.fillWidth: true
            Layout.fillHeight: true
            onClicked: { chooser.close(); chooser.acquisitionChosen() }
        }
        Button {
            objectName: "editModeButton"
            text: "Edit Mode"
            font.pointSize: 20
            Layout.fillWidth: true
            Layout.fillHeight: true
            onClicked: { chooser.close(); chooser.editChosen() }
        }
    }
}
