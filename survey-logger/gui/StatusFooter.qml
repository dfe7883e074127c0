import QtQuick
import QtQuick.Layouts

// The main window's footer: the status cell with the latest INFO message.
RowLayout {
    id: footer

    property string message: ""
    property int lpad: 10

    spacing: 5

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 24
        color: "lightgrey"

        Text {
            objectName: "statusText"
            anchors.fill: parent
            leftPadding: footer.lpad
            verticalAlignment: Text.AlignVCenter
            text: footer.message
            font.family: "Courier New"
            font.pixelSize: 14
            elide: Text.ElideRight
        }
    }
}
