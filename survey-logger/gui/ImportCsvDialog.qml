import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts

// Data menu, "Import Data": with the box checked, OK lets the user pick an
// observations file, which then replaces the observations (after a backup export).
Dialog {
    id: dialog
    objectName: "importCsvDialog"
    title: "Import CSV Data"
    modal: true
    standardButtons: Dialog.Ok | Dialog.Cancel

    property alias confirmed: importBox.checked
    property alias picker: picker
    // The local path of the file imported last; its folder opens the picker next time.
    property string lastImportPath: ""

    // A chosen file is to be imported from this local path.
    signal importChosen(string path)
    // The file picker is opened.
    signal fileRequested()

    ColumnLayout {
        Label { text: "Clicking OK will replace existing data with data from a CSV export." }
        Label { text: "Be sure to restart the program after importing data." }
        Label { text: "" }
        Label { text: "Hit cancel to leave the database intact." }
        CheckBox {
            id: importBox
            objectName: "importDataCheckBox"
            text: "Import data"
        }
    }

    // Each opening asks afresh: the box starts unchecked.
    onAboutToShow: importBox.checked = false
    onAccepted: {
        if (importBox.checked) {
            fileRequested()
            picker.open()
        }
    }
    onRejected: importBox.checked = false

    FileDialog {
        id: picker
        objectName: "importFilePicker"
        title: "Select import file (observations.csv)"
        defaultSuffix: "csv"
        nameFilters: ["CSV files (*.csv)", "All files (*)"]
        currentFolder: dataExchange.importStartFolder(dialog.lastImportPath)
        onAccepted: {
            dialog.lastImportPath = dataExchange.importPathFromUrl(String(selectedFile))
            dialog.importChosen(dialog.lastImportPath)
        }
    }
}
