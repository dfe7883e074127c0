import QtQuick
import QtQuick.Controls.Basic
import QtTest
import "qrc:/gui"

Item {
    id: root
    width: 900
    height: 900

    property var entries: []
    Connections {
        target: diagnosticLog
        function onEntryLogged(level, message) { root.entries.push(level + " " + message) }
    }

    Row {
        UserFields {
            id: mainForm
            form: userFieldsForm
            fontSize: 10
            flags: ({ "bin": true, "comments": true, "flock_id": true, "date": true, "time": true,
                      "lat": false, "lon": false })
        }
        UserFields {
            id: editForm
            form: editUserFieldsForm
            fontSize: 10
            flags: ({ "comments": true })
        }
    }

    TestCase {
        name: "EntryFormViews"
        when: windowShown

        function init() {
            userFieldsForm.clear()
            editUserFieldsForm.clear()
            root.entries = []
            entrySession.lastFlockId = ""
        }

        function test_speciesIsUpperCase() {
            mouseClick(mainForm.speciesInput)
            keyClick(Qt.Key_N); keyClick(Qt.Key_O); keyClick(Qt.Key_F); keyClick(Qt.Key_U)
            compare(mainForm.speciesInput.text, "NOFU")
            compare(userFieldsForm.species, "NOFU")
        }

        function test_countRule() {
            mouseClick(mainForm.countInput)
            keyClick(Qt.Key_0)
            compare(userFieldsForm.count, "0")
            verify(!mainForm.countInput.acceptableInput) // shown pink
            userFieldsForm.count = ""
            mouseClick(mainForm.countInput)
            for (const key of [Qt.Key_1, Qt.Key_0, Qt.Key_0, Qt.Key_0, Qt.Key_0])
                keyClick(key)
            compare(userFieldsForm.count, "10000")
            verify(mainForm.countInput.acceptableInput)
            keyClick(Qt.Key_1) // would exceed 10000: refused
            compare(userFieldsForm.count, "10000")
            // Return stays in the field.
            keyClick(Qt.Key_Return)
            verify(mainForm.countInput.activeFocus)
            keyClick(Qt.Key_Escape)
            verify(!mainForm.countInput.activeFocus)
        }

        function test_flock() {
            userFieldsForm.date = "2024-05-01"
            userFieldsForm.time = "08:30:12"
            mouseClick(mainForm.flockCheckBox)
            compare(mainForm.flockIdInput.text, "2024-05-01_08:30:12")
            mouseClick(mainForm.flockCheckBox)
            compare(mainForm.flockIdInput.text, "")
            entrySession.lastFlockId = "F7"
            mouseClick(mainForm.flockCheckBox)
            compare(mainForm.flockIdInput.text, "F7")
        }

        function test_returnInCommentsSubmitsOnTheMainFormOnly() {
            const listed = observationModel.count
            mouseClick(mainForm.commentsInput)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return)
            verify(!mainForm.commentsInput.activeFocus)
            verify(root.entries.indexOf("DEBUG UserFields commentsInput onReturnPressed, submitObs") >= 0)
            verify(root.entries.indexOf("INFO submitted obs , ") >= 0) // a comment-only observation
            compare(observationModel.count, listed + 1)
            compare(userFieldsForm.comments, "") // stored, then cleared

            root.entries = []
            mouseClick(editForm.commentsInput)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Return)
            compare(editUserFieldsForm.comments, "b") // no line break, nothing stored
            verify(root.entries.indexOf("DEBUG UserFields commentsInput onReturnPressed, submitObs") >= 0)
            compare(observationModel.count, listed + 1)
        }

        function test_hiddenFieldsKeepTakingValues() {
            verify(!mainForm.latInput.visible)
            userFieldsForm.lat = "57.15"
            compare(mainForm.latInput.text, "57.15")
            verify(!editForm.binInput.visible)
            userFieldsForm.bin = "2"
            editUserFieldsForm.bin = "2"
            compare(editForm.binInput.currentText, "2")
        }

        function test_dropDownColours() {
            userFieldsForm.bin = ""
            compare(mainForm.binInput.currentIndex, 0)
            userFieldsForm.bin = "3"
            compare(mainForm.binInput.currentText, "3")
            userFieldsForm.bin = "no such bin"
            compare(mainForm.binInput.currentIndex, -1) // nothing selected: pink
        }
    }
}
