import QtQuick

// Row label of the entry forms.
Text {
    property int labelWidth: 91
    property int lpad: 10
    width: labelWidth
    leftPadding: lpad
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
    color: appPalette.text
}
