import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Data menu, "Export distance-sampling table...": the on-effort sightings of the dates and
// species chosen, and every effort leg without one, written into the export folder for
// distance-sampling analysis, with the name and area of a survey area when a GeoJSON file
// is given. The table is written beside the window, with its progress; the dialog may be
// closed meanwhile.
Dialog {
    id: dialog
    objectName: "exportDistanceDialog"
    title: "Export distance-sampling table"
    modal: true
    width: 560
    height: 400

    ColumnLayout {
        anchors.fill: parent
        spacing: 6
        GridLayout {
            columns: 2
            Label { text: "From (YYYY-MM-DD, empty for the first day):" }
            TextField {
                id: fromField
                objectName: "distanceFromField"
                Layout.preferredWidth: 120
            }
            Label { text: "To (YYYY-MM-DD, empty for the last day):" }
            TextField {
                id: toField
                objectName: "distanceToField"
                Layout.preferredWidth: 120
            }
            Label { text: "Species (codes, comma between; empty for every species):" }
            TextField {
                id: speciesField
                objectName: "distanceSpeciesField"
                Layout.preferredWidth: 160
            }
        }
        Label { text: "Survey area (GeoJSON file, optional):" }
        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: areaField
                objectName: "distanceAreaField"
                Layout.fillWidth: true
            }
            Button {
                objectName: "distanceMapAreaButton"
                text: "The map's"
                enabled: appSettings.geoJSONFilename !== ""
                onClicked: areaField.text = appSettings.geoJSONFilename
            }
        }
        ProgressBar {
            objectName: "distanceProgressBar"
            Layout.fillWidth: true
            visible: distanceExchange.exporting
            value: distanceExchange.progress
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                objectName: "distanceResult"
                width: dialog.availableWidth
                wrapMode: Text.Wrap
                text: distanceExchange.resultText
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                objectName: "distanceExportButton"
                text: "Export"
                enabled: !distanceExchange.exporting
                onClicked: distanceExchange.exportDistance(fromField.text, toField.text,
                                                           speciesField.text, areaField.text)
            }
            Button {
                text: "Close"
                onClicked: dialog.close()
            }
        }
    }
}
