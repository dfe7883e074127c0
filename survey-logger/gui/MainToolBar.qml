import QtQuick
import QtQuick.Controls.Basic
import PelagrinWidgetLibrary 1.0

// The main window's tool bar. Actions are forwarded by name to the window.
ToolBar {
    id: toolBar

    signal actionRequested(string action)
    signal exitRequested()

    padding: 4

    Row {
        spacing: 5

        PelagrinToolButton {
            text: "Settings"
            onClicked: toolBar.actionRequested("Settings")
        }

        PelagrinMenuButton {
            text: "Data"
            Action { text: "Edit Data"; onTriggered: toolBar.actionRequested(text) }
            Action { text: "export CSV"; onTriggered: toolBar.actionRequested(text) }
            Action { text: "Import Data"; onTriggered: toolBar.actionRequested(text) }
            Action { text: "Clear Data"; onTriggered: toolBar.actionRequested(text) }
        }

        PelagrinMenuButton {
            text: "Map"
            Action { text: "Download Tiles"; onTriggered: toolBar.actionRequested(text) }
            Action { text: "Recenter"; onTriggered: toolBar.actionRequested(text) }
            Action { text: "Clear Tracklog"; onTriggered: toolBar.actionRequested(text) }
            Action { text: "Reset Serial Port"; onTriggered: toolBar.actionRequested(text) }
        }

        ComboBox {
            id: editDataInput
            objectName: "editDataInput"
            width: 140
            height: 30
            model: []
        }

        PelagrinToolButton {
            text: "?"
            onClicked: toolBar.actionRequested("Help")
            PelagrinTooltip { field: "help" }
        }

        PelagrinToolButton {
            text: "Clear Fields"
            onClicked: toolBar.actionRequested("Clear Fields")
        }

        PelagrinToolButton {
            text: "Exit"
            onClicked: toolBar.exitRequested()
        }
    }
}
