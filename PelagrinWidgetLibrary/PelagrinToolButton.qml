import QtQuick
import QtQuick.Controls.Basic

// Tool-bar push button with a 14-pixel label.
Button {
    id: control

    font.pixelSize: 14
    padding: 6
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? "#1c2b36" : "#8a949b"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 30
        radius: 4
        color: control.down ? "#c4ced6" : (control.hovered ? "#e6ecf0" : "#f4f6f8")
        border.color: control.visualFocus ? "#2f6ea5" : "#9aa7b1"
        border.width: 1
    }
}
