import QtQuick
import QtQuick.Layouts

// Heading band of an entry form, with the white separator line below it.
ColumnLayout {
    id: band
    property alias text: heading.text
    property int fontSize: 12
    spacing: 0
    Layout.columnSpan: 2
    Layout.fillWidth: true

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: heading.implicitHeight + 6
        color: appPalette.formHeading
        Text {
            id: heading
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 10
            font.pointSize: band.fontSize
            font.bold: true
            color: appPalette.text
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: appPalette.separator }
}
