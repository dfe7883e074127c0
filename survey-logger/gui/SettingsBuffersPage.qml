import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The Buffers tab: the radii of the four rings around the vessel, in metres.
GridLayout {
    columns: 2
    columnSpacing: 10

    Repeater {
        model: 4
        delegate: RowLayout {
            required property int index
            Layout.columnSpan: 2
            spacing: 10
            Label { text: "Buffer " + (index + 1) + " radius (m)"; Layout.preferredWidth: 200 }
            SettingsNumberField {
                objectName: "bufferField" + (index + 1)
                Layout.preferredWidth: 85
                value: settingsEditor.bufferRadii[index]
                onEdited: text => settingsEditor.editBufferRadius(index, text)
            }
        }
    }
}
