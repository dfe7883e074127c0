import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Data menu, "Export GIS": the observations, the animals' positions, the track and the
// effort written into the export folder for desktop GIS, in the format chosen, of every
// day or of one date. The export runs beside the window, with its progress; the dialog
// may be closed meanwhile.
Dialog {
    id: dialog
    objectName: "exportGisDialog"
    title: "Export GIS"
    modal: true
    width: 520
    height: 360

    ColumnLayout {
        anchors.fill: parent
        spacing: 6
        RowLayout {
            Label { text: "Format:" }
            ComboBox {
                id: formatChoice
                objectName: "gisFormatChoice"
                model: gisExchange.formats
            }
        }
        RowLayout {
            Label { text: "Date (YYYY-MM-DD, empty for every day):" }
            TextField {
                id: dateField
                objectName: "gisDateField"
                Layout.preferredWidth: 120
            }
        }
        ProgressBar {
            objectName: "gisProgressBar"
            Layout.fillWidth: true
            visible: gisExchange.exporting
            value: gisExchange.progress
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                objectName: "gisResult"
                width: dialog.availableWidth
                wrapMode: Text.Wrap
                text: gisExchange.resultText
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                objectName: "gisExportButton"
                text: "Export"
                enabled: !gisExchange.exporting
                onClicked: gisExchange.exportGis(formatChoice.currentText, dateField.text)
            }
            Button {
                text: "Close"
                onClicked: dialog.close()
            }
        }
    }
}
