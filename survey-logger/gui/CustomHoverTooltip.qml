import QtQuick
import QtQuick.Controls.Basic

// A hint above an item, closing itself after three seconds.
Popup {
    id: hint

    property string text: ""
    property Item target: null
    property bool required: false

    parent: target
    x: 0
    y: -height - 5
    padding: 10
    width: contentItem.implicitWidth + 20
    height: contentItem.implicitHeight + 10
    opacity: 0.95
    closePolicy: Popup.CloseOnPressOutside

    background: Rectangle {
        color: hint.required ? appPalette.tooltipRequired : appPalette.tooltip
        border.color: hint.required ? appPalette.tooltipRequiredBorder : appPalette.tooltipBorder
        border.width: 1
        radius: 5
    }
    contentItem: Text { text: hint.text; color: appPalette.text }

    Timer {
        running: hint.visible
        interval: 3000
        onTriggered: hint.close()
    }
}
