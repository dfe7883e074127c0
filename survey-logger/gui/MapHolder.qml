import QtQuick
import QtQuick.Controls.Basic

// The centre of the main window: the loaded map view over a blue area, with zoom
// buttons in its top-right corner while a view is loaded.
Rectangle {
    id: holder
    color: "blue"

    property alias loader: mapLoader
    property bool useTPK: false

    Loader {
        id: mapLoader
        anchors.fill: parent
        active: false
    }

    component ZoomButton: Button {
        width: 36
        height: 36
        font.bold: true
        font.pixelSize: 22
        background: Rectangle {
            radius: 5
            color: parent.down ? "darkgrey" : "#e3e3e3"
            border.color: "grey"
        }
    }

    Column {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        spacing: 6
        z: 1
        visible: mapLoader.item !== null
        ZoomButton {
            text: "+"
            onClicked: if (mapLoader.item && mapLoader.item.zoomIn) mapLoader.item.zoomIn()
            ToolTip.visible: hovered
            ToolTip.text: "Zoom in"
        }
        ZoomButton {
            text: "\u2212"
            onClicked: if (mapLoader.item && mapLoader.item.zoomOut) mapLoader.item.zoomOut()
            ToolTip.visible: hovered
            ToolTip.text: "Zoom out"
        }
    }
}
