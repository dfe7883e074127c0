import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Data menu, "Day Report": the summary of one survey day (map, effort, species, charts and
// data checks) written into the export folder as one HTML file and opened in the browser.
// The report is made beside the window; the dialog may be closed meanwhile.
Dialog {
    id: dialog
    objectName: "dayReportDialog"
    title: "Day Report"
    modal: true
    width: 520
    height: 260

    // Opens on a date: the review date when one is chosen, else today.
    function openFor(reviewDate) {
        dateField.text = /^\d{4}-\d{2}-\d{2}$/.test(reviewDate)
                ? reviewDate : Qt.formatDate(new Date(), "yyyy-MM-dd")
        open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 6
        RowLayout {
            Label { text: "Date (YYYY-MM-DD):" }
            TextField {
                id: dateField
                objectName: "dayReportDateField"
                Layout.preferredWidth: 120
            }
        }
        BusyIndicator {
            objectName: "dayReportBusy"
            running: dayReport.reporting
            visible: dayReport.reporting
            Layout.preferredHeight: 32
        }
        Label {
            objectName: "dayReportResult"
            Layout.fillWidth: true
            Layout.fillHeight: true
            wrapMode: Text.Wrap
            text: dayReport.resultText
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                objectName: "dayReportButton"
                text: "Make Report"
                enabled: !dayReport.reporting
                onClicked: dayReport.makeReport(dateField.text)
            }
            Button {
                text: "Close"
                onClicked: dialog.close()
            }
        }
    }
}
