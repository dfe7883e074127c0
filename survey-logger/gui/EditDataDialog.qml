import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// "Edit Data" for one observation of today's list: its observation and survey forms,
// "Cancel" and "Update".
Dialog {
    id: dialog
    objectName: "editDataDialog"
    title: "Edit Data"
    modal: true

    property int fontSize: 10
    property int lpad: 10
    property int labelWidth: fontSize * 9 + 1

    // Opens the item of today's list in the forms.
    function openItem(item) {
        observationUpdater.fillEditForms(item)
        open()
    }

    onClosed: observationUpdater.endEditing()

    contentItem: ScrollView {
        contentWidth: availableWidth
        ColumnLayout {
            width: parent.width
            UserFields {
                form: editUserFieldsForm
                fontSize: dialog.fontSize
                lpad: dialog.lpad
                labelWidth: dialog.labelWidth
                Layout.fillWidth: true
            }
            SurveyFields {
                form: editSurveyFieldsForm
                fontSize: dialog.fontSize
                lpad: dialog.lpad
                labelWidth: dialog.labelWidth
                Layout.fillWidth: true
            }
        }
    }

    footer: RowLayout {
        spacing: 10
        Item { Layout.fillWidth: true }
        EditButton {
            text: "Cancel"
            fontSize: dialog.fontSize
            onClicked: dialog.close()
        }
        EditButton {
            objectName: "updateButton"
            text: "Update"
            fontSize: dialog.fontSize
            onClicked: {
                observationUpdater.updateObs(entrySession.editingRecord)
                dialog.close()
            }
        }
        Item { Layout.fillWidth: true }
    }
}
