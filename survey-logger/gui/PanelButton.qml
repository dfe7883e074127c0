import QtQuick
import QtQuick.Controls.Basic

// A button of the GPS panels: light grey, darker while hovered and pressed, lighter
// once released, light grey again when the pointer leaves.
Button {
    id: button

    property color shade: "lightgrey"

    onHoveredChanged: shade = hovered ? "#c3c3c3" : "lightgray"
    onPressed: shade = "darkgrey"
    onReleased: shade = "#e3e3e3"
    background: Rectangle { color: button.shade; implicitWidth: 90; implicitHeight: 30 }
}
