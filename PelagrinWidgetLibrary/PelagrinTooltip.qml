import QtQuick
import QtQuick.Controls.Basic

// Hover help bubble for the control it is declared in. It shows either a fixed
// `text` or, when `field` is set, the help text of that key taken from the
// window's `helpFieldsJson` (a map of key to text), when the window has one.
Item {
    id: tip

    property string field: ""
    property string text: field !== "" ? helpText(field) : ""
    property int delay: 600
    readonly property alias shown: bubble.visible

    // The window of the tip; any window may offer help texts as its helpFieldsJson.
    readonly property var helpWindow: Window.window

    function helpText(key) {
        const win = tip.helpWindow
        const texts = win && win.helpFieldsJson ? win.helpFieldsJson : null
        return texts && texts[key] !== undefined ? String(texts[key]) : ""
    }

    anchors.fill: parent

    HoverHandler {
        id: hover
    }

    ToolTip {
        id: bubble
        parent: tip
        text: tip.text
        delay: tip.delay
        visible: hover.hovered && tip.text !== ""
    }
}
