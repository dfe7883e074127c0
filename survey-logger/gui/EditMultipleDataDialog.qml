import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// "Edit Data" for the rows chosen in the review grid: the values they share, a
// record type ("DEL" marks them deleted), "Cancel" and "Update".
Dialog {
    id: dialog
    objectName: "editMultipleDataDialog"
    title: "Edit Data"
    modal: true

    property int fontSize: 10
    property int lpad: 10
    property int labelWidth: fontSize * 9 + 1

    onClosed: observationUpdater.endEditing()

    contentItem: ScrollView {
        contentWidth: availableWidth
        ColumnLayout {
            width: parent.width
            UserFields {
                form: editMultipleUserFieldsForm
                fontSize: dialog.fontSize
                lpad: dialog.lpad
                labelWidth: dialog.labelWidth
                Layout.fillWidth: true
            }
            SurveyFields {
                form: editMultipleSurveyFieldsForm
                fontSize: dialog.fontSize
                lpad: dialog.lpad
                labelWidth: dialog.labelWidth
                Layout.fillWidth: true
            }
            FormHeading { text: "Type"; fontSize: dialog.fontSize }
            RowLayout {
                FieldLabel { text: "Type"; labelWidth: dialog.labelWidth }
                MyComboBox {
                    objectName: "typeInput"
                    Layout.preferredWidth: dialog.fontSize * 9 * 2 + 6
                    Layout.preferredHeight: dialog.fontSize * 2.3
                    model: entryConfiguration.recordTypeList
                    currentIndex: entryConfiguration.recordTypeList.find(observationUpdater.batchType)
                    onActivated: index => observationUpdater.batchType = textAt(index)
                }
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
            objectName: "updateMultipleButton"
            text: "Update"
            fontSize: dialog.fontSize
            onClicked: {
                observationUpdater.updateMultipleObs()
                dialog.close()
            }
        }
        Item { Layout.fillWidth: true }
    }
}
