import QtQuick
import QtQuick.Controls.Basic

// The hot-keys help: the help file's general help, then every hotkey in plain words,
// one line each. Not modal, so that it can stay open beside the forms; Escape or its
// Close button closes it, a click elsewhere does not.
Dialog {
    id: dialog

    property string generalHelp: entryConfiguration.generalHelp
    property var hotkeyLines: entryConfiguration.hotkeyHelp

    title: "Hot Keys"
    width: 500
    height: 600
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape

    header: Label {
        text: dialog.title
        padding: 10
        font.bold: true
        background: Rectangle { color: appPalette.helpBackground }
        DragHandler {
            target: null
            property point start
            onActiveChanged: if (active) start = Qt.point(dialog.x, dialog.y)
            onTranslationChanged: {
                dialog.x = start.x + translation.x
                dialog.y = start.y + translation.y
            }
        }
    }

    ScrollView {
        anchors.fill: parent
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        Text {
            objectName: "helpText"
            width: dialog.width - 50
            wrapMode: Text.WordWrap
            font.pointSize: 10
            color: appPalette.text
            text: (dialog.generalHelp || "No general help shortcuts defined") + "\n\n" +
                  (dialog.hotkeyLines.length > 0 ? dialog.hotkeyLines.join("\n")
                                                 : "No hotkeys defined")
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "helpCloseButton"
            text: "Close"
            onClicked: dialog.close()
        }
    }
}
