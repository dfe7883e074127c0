import QtQuick
import QtQuick.Controls.Basic

// Radio button with a square indicator, shown at scale 0.70 in the forms.
RadioButton {
    id: control

    indicator: Rectangle {
        implicitWidth: 22
        implicitHeight: 22
        x: control.leftPadding
        y: (control.height - height) / 2
        border.color: appPalette.border
        color: control.down ? appPalette.radioFaceDown : appPalette.radioFace
        Rectangle {
            x: 3
            y: 3
            width: 16
            height: 16
            color: control.down ? appPalette.radioMarkDown : appPalette.radioMark
            visible: control.checked
        }
    }

    contentItem: Text {
        text: control.text
        font.pointSize: control.font.pointSize / 0.7
        verticalAlignment: Text.AlignVCenter
        color: appPalette.text
        leftPadding: control.indicator.width + control.spacing
    }
}
