import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Data menu, "Export ESAS": the campaign file to check or edit, then the ESAS
// submission file written into the export folder, with what it holds. The export runs
// beside the window, with its progress; the dialog may be closed meanwhile.
Dialog {
    id: dialog
    objectName: "exportEsasDialog"
    title: "Export ESAS"
    modal: true
    width: 560
    height: 480

    onAboutToShow: {
        esasExchange.loadCampaign()
        campaignArea.text = esasExchange.campaignText
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 6
        Label { text: "Campaign (kept in the configuration folder):" }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            TextArea {
                id: campaignArea
                objectName: "campaignArea"
                font.family: "Courier New"
                font.pixelSize: 13
                wrapMode: TextEdit.NoWrap
            }
        }
        ProgressBar {
            objectName: "esasProgressBar"
            Layout.fillWidth: true
            visible: esasExchange.exporting
            value: esasExchange.progress
        }
        Label {
            objectName: "esasResult"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: esasExchange.resultText
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                objectName: "esasExportButton"
                text: "Export"
                enabled: !esasExchange.exporting
                onClicked: esasExchange.exportEsas(campaignArea.text)
            }
            Button {
                text: "Close"
                onClicked: dialog.close()
            }
        }
    }
}
