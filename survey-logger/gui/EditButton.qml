import QtQuick
import QtQuick.Controls.Basic

// "Cancel" and "Update" of the edit dialogs: light grey, dark grey while pressed or
// under the pointer.
Button {
    id: button
    property int fontSize: 10
    font.pointSize: fontSize * 1.5
    hoverEnabled: true
    background: Rectangle {
        implicitWidth: 120
        implicitHeight: button.fontSize * 3
        color: button.down || button.hovered ? appPalette.panelDown : appPalette.panel
        border.color: appPalette.fieldBorder
        radius: 2
    }
}
