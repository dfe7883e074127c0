import QtQuick
import QtQuick.Controls.Basic
import PelagrinWidgetLibrary 1.0

ApplicationWindow {
    id: prepWindow

    title: "Pelagrin Prep Tool"
    width: 640
    height: 480
    visible: true

    Rectangle {
        anchors.fill: parent
        color: "blue"
    }
}
