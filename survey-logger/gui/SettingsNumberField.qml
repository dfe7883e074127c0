import QtQuick
import QtQuick.Controls.Basic

// A number field of the Settings dialog. It shows `value` when it is made and again
// whenever the edits are discarded (the dialog was left without OK); in between it
// keeps what the observer types, acceptable or not, and hands each change on by
// `edited`.
TextField {
    id: field

    property int value: 0
    signal edited(string text)

    function showValue() { text = String(field.value) }

    Component.onCompleted: showValue()
    onTextEdited: field.edited(text)

    Connections {
        target: settingsEditor
        function onEditsDiscarded() { field.showValue() }
    }
}
