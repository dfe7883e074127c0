import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A row of the Settings dialog: label, the path it shows (light blue) and "Change".
RowLayout {
    id: row

    property alias label: label.text
    property alias path: field.text
    property alias changeEnabled: change.enabled
    signal changeRequested()

    spacing: 10
    Label { id: label; Layout.preferredWidth: 200 }
    TextField {
        id: field
        readOnly: true
        Layout.preferredWidth: 275
        background: Rectangle { color: appPalette.formBackground }
    }
    Button {
        id: change
        text: "Change"
        onClicked: row.changeRequested()
    }
}
