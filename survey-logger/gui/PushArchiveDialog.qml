import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Data menu, "Push to Archive": every row of the database, under this installation's
// station id, to the programme archive the settings name. The push runs beside the
// window, with its progress; the dialog may be closed meanwhile.
Dialog {
    id: dialog
    objectName: "pushArchiveDialog"
    title: "Push to Archive"
    modal: true
    width: 520
    height: 240

    ColumnLayout {
        anchors.fill: parent
        spacing: 6
        ProgressBar {
            objectName: "archiveProgressBar"
            Layout.fillWidth: true
            visible: archiveExchange.pushing
            value: archiveExchange.progress
        }
        Label {
            objectName: "archiveResult"
            Layout.fillWidth: true
            Layout.fillHeight: true
            wrapMode: Text.Wrap
            text: archiveExchange.resultText
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                objectName: "archivePushButton"
                text: "Push"
                enabled: archiveExchange.available && !archiveExchange.pushing
                onClicked: archiveExchange.pushToArchive()
            }
            Button {
                text: "Close"
                onClicked: dialog.close()
            }
        }
    }
}
