import QtQuick
import QtQuick.Controls.Basic

// Asked before leaving while an observation is keyed and not stored: "Exit" leaves
// (the observation is lost), "Keep Entering" goes back to it.
Dialog {
    id: dialog
    objectName: "exitConfirmDialog"
    title: "Exit"
    modal: true

    signal exitConfirmed()

    Label {
        objectName: "exitConfirmText"
        text: "An observation is being entered and is not stored yet.\n" +
              "Exit anyway and lose it?"
    }

    footer: DialogButtonBox {
        Button {
            objectName: "exitConfirmButton"
            text: "Exit"
            onClicked: dialog.accept()
        }
        Button {
            objectName: "keepEnteringButton"
            text: "Keep Entering"
            onClicked: dialog.reject()
        }
    }

    onAccepted: dialog.exitConfirmed()
}
