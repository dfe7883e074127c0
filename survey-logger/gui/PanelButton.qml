import QtQuick
import QtQuick.Controls.Basic

// A button of the GPS panels: light grey, darker while hovered and pressed, lighter
// once released, light grey again when the pointer leaves.
Button {
    id: button

    // The palette role of the face, so that a change of colour scheme repaints it.
    property string shade: "panel"

    onHoveredChanged: shade = hovered ? "panelHover" : "panel"
    onPressed: shade = "panelDown"
    onReleased: shade = "panelReleased"
    background: Rectangle { color: appPalette[button.shade]; implicitWidth: 90; implicitHeight: 30 }
    contentItem: Text {
        text: button.text
        font: button.font
        color: appPalette.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
