import QtQuick
import QtQuick.Controls.Basic

// Tool-bar button that opens a drop-down menu. The menu entries are the Action
// objects declared inside the button, shown in declaration order. Other objects
// declared inside it (a PelagrinTooltip, for instance) are kept as its children.
PelagrinToolButton {
    id: control

    default property list<QtObject> entries
    readonly property alias menu: dropDown

    text: ""
    rightPadding: 24
    onClicked: dropDown.opened ? dropDown.close() : dropDown.open()

    Text {
        text: "\u25BE"
        font.pixelSize: 12
        color: appPalette.toolText
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
    }

    Menu {
        id: dropDown
        y: control.height
    }

    Component.onCompleted: {
        for (let i = 0; i < entries.length; ++i) {
            const entry = entries[i]
            if (entry instanceof Action)
                dropDown.addAction(entry)
            else if (entry instanceof Item)
                entry.parent = control
        }
    }
}
