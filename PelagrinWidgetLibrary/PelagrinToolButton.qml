import QtQuick
import QtQuick.Controls.Basic

// Tool-bar push button with a 14-pixel label, in the colours of the program's palette
// ("appPalette", which both programs publish).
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
        color: control.enabled ? appPalette.toolText : appPalette.toolTextDisabled
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 30
        radius: 4
        color: control.down ? appPalette.toolDown : (control.hovered ? appPalette.toolHover : appPalette.toolFace)
        border.color: control.visualFocus ? appPalette.toolFocus : appPalette.toolBorder
        border.width: 1
    }
}
