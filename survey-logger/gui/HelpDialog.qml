import QtQuick
import QtQuick.Controls.Basic

// The hot-keys help: general help and the species hotkeys, from the help texts.
Dialog {
    id: dialog

    property var helpTexts: ({})

    title: "Hot Keys"
    width: 500
    height: 600
    modal: false
    closePolicy: Popup.NoAutoClose

    header: Label {
        text: dialog.title
        padding: 10
        font.bold: true
        background: Rectangle { color: "#ddd" }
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
            text: (dialog.helpTexts["help"] || "No general help shortcuts defined") + "\n\n" +
                  (dialog.helpTexts["species"] || "No species shortcuts defined")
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
