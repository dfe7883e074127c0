import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// "Importing Data": shown while an import runs, with its progress. When the import
// ends it stays and gives the outcome (records imported, or why nothing was imported)
// and where the backup of the data before went, until the user closes it.
Dialog {
    id: dialog
    objectName: "importInProgressDialog"
    title: "Importing Data"
    modal: true
    closePolicy: Popup.NoAutoClose

    property int done: 0
    property int total: 0
    property string outcome: ""
    property bool failed: false

    // Runs the import of path, showing the dialog while it works.
    function start(path) {
        done = 0
        total = 0
        outcome = ""
        failed = false
        pendingPath = path
        open()
        importTimer.start()
    }

    property string pendingPath: ""

    // Starts the import once the dialog is on screen.
    Timer {
        id: importTimer
        interval: 50
        onTriggered: dataExchange.importCSV(dialog.pendingPath)
    }

    ColumnLayout {
        // Only while the import runs: once it ended, the outcome speaks alone.
        Label {
            objectName: "importWaitText"
            visible: dialog.outcome === ""
            text: "Importing data from CSV file. Please Wait."
        }
        ProgressBar {
            objectName: "importProgressBar"
            visible: !dialog.failed
            Layout.fillWidth: true
            from: 0
            to: Math.max(1, dialog.total)
            value: dialog.done
        }
        Label {
            objectName: "importOutcomeText"
            visible: dialog.outcome !== ""
            text: dialog.outcome
            color: dialog.failed ? appPalette.alertText : palette.windowText
            wrapMode: Text.Wrap
            Layout.maximumWidth: 500
        }
    }

    footer: DialogButtonBox {
        visible: dialog.outcome !== ""
        Button {
            objectName: "importCloseButton"
            text: "Close"
            onClicked: dialog.close()
        }
    }

    Connections {
        target: dataExchange
        function onImportProgress(done, total) {
            dialog.done = done
            dialog.total = total
        }
        function onImportFinished(ok, message) {
            dialog.failed = !ok
            dialog.outcome = message
        }
    }
}
