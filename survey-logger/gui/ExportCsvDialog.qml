import QtQuick
import QtQuick.Controls.Basic

// Data menu, "export CSV": asks once, then writes the three export files.
Dialog {
    id: dialog
    objectName: "exportCsvDialog"
    title: "Export CSV Data"
    modal: true
    standardButtons: Dialog.Ok | Dialog.Cancel

    Label { text: "Export all data to CSV?" }

    onAccepted: dataExchange.exportCSV()
}
