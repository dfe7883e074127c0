import QtQuick
import QtQuick.Controls.Basic

// The right column: observations of the last 24 hours.
Rectangle {
    id: column
    color: appPalette.recentBackground

    property alias list: observationList

    // The observation of that row of today's list is to be edited.
    signal observationOpened(int index)

    Column {
        id: heading
        width: parent.width
        spacing: 2
        Text {
            text: "Observations in the last 24 hrs"
            leftPadding: 6
            font.pointSize: 11
            color: appPalette.text
        }
        Text {
            text: "Time     Species  Count  Behavior"
            font.family: "Courier New"
            font.bold: true
            leftPadding: 6
            color: appPalette.text
        }
        Rectangle { width: parent.width; height: 1; color: appPalette.separator }
    }

    ListView {
        id: observationList
        objectName: "observationsListView"
        anchors.top: heading.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: observationModel
        delegate: ObservationMapDelegate {
            onOpened: index => column.observationOpened(index)
        }
        highlight: Rectangle { color: appPalette.listHighlight; radius: 5 }
        ScrollBar.vertical: ScrollBar {}
    }
}
