import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Data menu, "Clear Data": with the box checked, OK exports everything, then empties
// the database (nothing is emptied when the export fails).
Dialog {
    id: dialog
    objectName: "clearDataDialog"
    title: "Clear Data"
    modal: true
    standardButtons: Dialog.Ok | Dialog.Cancel

    property alias confirmed: clearBox.checked

    ColumnLayout {
        Label { text: "Clicking OK will export and clear your data." }
        Label { text: "Be sure to restart the program after clearing data." }
        Label { text: "" }
        Label { text: "Hit cancel to leave the database intact." }
        CheckBox {
            id: clearBox
            objectName: "clearDataCheckBox"
            text: "Clear data"
        }
    }

    onAccepted: {
        if (clearBox.checked)
            dataExchange.clearAllData()
        clearBox.checked = false
    }
    onRejected: clearBox.checked = false
}
