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
