import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import PelagrinWidgetLibrary 1.0

// The tool's one window: a start chooser over it, then the tile browser with the tool
// bar (download, levels to add, zoom read-out, File menu, help).
ApplicationWindow {
    id: prepWindow
    objectName: "prepWindow"

    title: "Pelagrin Prep Tool"
    width: 640
    height: 480
    visible: true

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

    // F9 steps the colour scheme: Day, Dusk, Night, Dusk, Day.
    Shortcut {
        sequence: "F9"
        context: Qt.ApplicationShortcut
        onActivated: paletteChoice.step()
    }

    property bool browseMap: false
    property int levels: 3

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            spacing: 6
            PelagrinToolButton {
                objectName: "downloadButton"
                visible: prepWindow.browseMap
                enabled: viewLoader.status === Loader.Ready
                contentItem: Row {
                    spacing: 4
                    Text { text: "\u2B07"; color: appPalette.toolText; font.pixelSize: 16; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: "Download"; color: appPalette.toolText; font.family: "Segoe UI"; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                }
                onClicked: viewLoader.item.startDownload()
            }
            Label { text: "Levels"; visible: prepWindow.browseMap }
            ComboBox {
                id: levelsChoice
                objectName: "levelsChoice"
                visible: prepWindow.browseMap
                model: Array.from({ length: 23 }, (_, i) => i + 3)
                onActivated: {
                    prepWindow.levels = Number(currentText)
                    console.debug("Global levels set to: " + prepWindow.levels)
                }
                ToolTip {
                    visible: levelsChoice.hovered
                    delay: 500
                    timeout: 5000
                    contentItem: Text {
                        text: "Number of zoom levels to download. The lowest level will be the current viewed level. \n\nHighest level will be current level plus selected level count. Default is 3."
                        color: appPalette.prepBarText
                        font.pixelSize: 14
                        wrapMode: Text.WordWrap
                    }
                    background: Rectangle { color: appPalette.prepBar; border.color: appPalette.prepAccent; radius: 4 }
                }
            }
            Label {
                objectName: "zoomLabel"
                font.bold: true
                text: "Zoom: " + (prepWindow.browseMap && viewLoader.status === Loader.Ready
                                  ? viewLoader.item.zoomLevel : "N/A")
            }
            PelagrinMenuButton {
                text: "File"
                Action { text: "Exit"; onTriggered: Qt.quit() }
            }
            PelagrinToolButton {
                objectName: "paletteButton"
                text: paletteChoice.scheme
                onClicked: paletteChoice.step()
                PelagrinTooltip { text: "Colour scheme (F9): Day, Dusk, Night, and back through Dusk." }
            }
            PelagrinToolButton {
                text: "Help"
                onClicked: helpDialog.open()
            }
            Item { Layout.fillWidth: true }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: appPalette.prepSelection
        Loader {
            id: viewLoader
            objectName: "viewLoader"
            anchors.fill: parent
            source: prepWindow.browseMap ? "MapBrowser.qml" : "JsonEdit.qml"
            onLoaded: {
                if (prepWindow.browseMap)
                    item.levels = Qt.binding(() => prepWindow.levels)
            }
            onStatusChanged: {
                if (status === Loader.Ready)
                    console.debug("Loader Ready: " + source)
                else if (status === Loader.Error)
                    console.debug("Loader Error: " + source)
            }
        }
    }

    HelpDialog {
        id: helpDialog
        x: (prepWindow.width - width) / 2
        y: 20
    }

    // The start chooser, over the window rather than a window of its own, so the tool is
    // one window.
    Popup {
        id: startWindow
        objectName: "startWindow"
        width: 500
        height: 100
        anchors.centerIn: T.Overlay.overlay
        modal: true
        closePolicy: Popup.NoAutoClose
        Button {
            objectName: "startButton"
            anchors.centerIn: parent
            text: "Download Map Tiles"
            font.pointSize: 20
            onClicked: {
                startWindow.close()
                prepWindow.browseMap = true
            }
        }
    }

    Component.onCompleted: startWindow.open()
}
