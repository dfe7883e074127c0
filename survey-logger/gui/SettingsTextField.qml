import QtQuick
import QtQuick.Controls.Basic

// A text field of the Settings dialog, as SettingsNumberField for text: it shows `value`
// when it is made and whenever the edits are discarded, and hands each change on by
// `edited`.
TextField {
    id: field

    property string value: ""
    signal edited(string text)

    function showValue() { text = field.value }

    Component.onCompleted: showValue()
    onTextEdited: field.edited(text)

    Connections {
        target: settingsEditor
        function onEditsDiscarded() { field.showValue() }
    }
}
