import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Data menu, "Export Darwin Core Archive...": the dates and the data set description
// (asked for the first time, then kept), then the archive written into the export folder.
// Species codes without a scientific name stop the export before anything is written; the
// dialog names them and asks before exporting without them. The export runs beside the
// window; the dialog may be closed meanwhile.
Dialog {
    id: dialog
    objectName: "exportDwcaDialog"
    title: "Export Darwin Core Archive"
    modal: true
    width: 600
    height: 560

    // Codes the last export stopped at, waiting for the user's word.
    property string unknownCodes: ""

    function fields() {
        return {
            title: titleField.text,
            abstract: abstractArea.text,
            contactName: contactNameField.text,
            contactEmail: contactEmailField.text,
            license: licenseBox.currentText,
            citation: citationField.text
        }
    }

    function start(skipUnknown) {
        dialog.unknownCodes = ""
        dwcaExchange.exportArchive(fromField.text, toField.text, fields(), skipUnknown)
    }

    onAboutToShow: {
        const d = dwcaExchange.description
        titleField.text = d.title
        abstractArea.text = d.abstract
        contactNameField.text = d.contactName
        contactEmailField.text = d.contactEmail
        licenseBox.currentIndex = Math.max(0, licenseBox.find(d.license))
        citationField.text = d.citation
        describeBox.checked = dwcaExchange.descriptionIncomplete
        dialog.unknownCodes = ""
    }

    Connections {
        target: dwcaExchange
        function onUnknownSpeciesFound(codes) { dialog.unknownCodes = codes }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 6

            RowLayout {
                Label { text: "From:" }
                TextField {
                    id: fromField
                    objectName: "dwcaFrom"
                    placeholderText: "YYYY-MM-DD (first date)"
                    Layout.preferredWidth: 170
                }
                Label { text: "To:" }
                TextField {
                    id: toField
                    objectName: "dwcaTo"
                    placeholderText: "YYYY-MM-DD (last date)"
                    Layout.preferredWidth: 170
                }
            }
            CheckBox {
                id: describeBox
                objectName: "dwcaDescribe"
                text: "Data set description (kept for the next export)"
            }
            GridLayout {
                columns: 2
                visible: describeBox.checked
                Layout.fillWidth: true
                Label { text: "Title:" }
                TextField { id: titleField; objectName: "dwcaTitle"; Layout.fillWidth: true }
                Label { text: "Abstract:" }
                TextArea {
                    id: abstractArea
                    objectName: "dwcaAbstract"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 70
                    wrapMode: TextEdit.Wrap
                }
                Label { text: "Contact name:" }
                TextField { id: contactNameField; objectName: "dwcaContactName"; Layout.fillWidth: true }
                Label { text: "Contact e-mail:" }
                TextField { id: contactEmailField; objectName: "dwcaContactEmail"; Layout.fillWidth: true }
                Label { text: "Licence:" }
                ComboBox {
                    id: licenseBox
                    objectName: "dwcaLicense"
                    model: ["CC-BY-4.0", "CC0-1.0"]
                }
                Label { text: "Citation:" }
                TextField { id: citationField; objectName: "dwcaCitation"; Layout.fillWidth: true }
            }
            ColumnLayout {
                objectName: "dwcaConfirmUnknown"
                visible: dialog.unknownCodes !== ""
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: "These species codes have no scientific name; their sightings cannot be "
                          + "published: " + dialog.unknownCodes + ". Export without them?"
                }
                RowLayout {
                    Button {
                        objectName: "dwcaSkipUnknownButton"
                        text: "Export without them"
                        enabled: !dwcaExchange.exporting
                        onClicked: dialog.start(true)
                    }
                    Button {
                        text: "Cancel"
                        onClicked: dialog.unknownCodes = ""
                    }
                }
            }
            ProgressBar {
                objectName: "dwcaProgressBar"
                Layout.fillWidth: true
                visible: dwcaExchange.exporting
                value: dwcaExchange.progress
            }
            Label {
                objectName: "dwcaResult"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: dwcaExchange.resultText
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Button {
                    objectName: "dwcaExportButton"
                    text: "Export"
                    enabled: !dwcaExchange.exporting
                    onClicked: dialog.start(false)
                }
                Button {
                    text: "Close"
                    onClicked: dialog.close()
                }
            }
        }
    }
}
