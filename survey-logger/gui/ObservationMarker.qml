import QtQuick
import Pelagrin.MapView

// One observation on the tile-cache map: a red dot anchored at its position and a
// label (species and time stamp) beside it. Its size does not follow the count.
MapQuickItem {
    id: marker
    objectName: "observationMarker"

    property string label: ""
    property string latitude: ""
    property string longitude: ""
    property string species: ""
    property string countIn: ""
    property string timestamp: ""
    property string tripId: ""

    anchorPoint: Qt.point(5, 5)
    sourceItem: Item {
        width: dot.width + 4 + labelBox.width
        height: Math.max(dot.height, labelBox.height)
        Rectangle {
            id: dot
            width: 10
            height: 10
            radius: 5
            color: appPalette.bufferFill
            border.color: appPalette.bufferLine
            border.width: 2
        }
        Rectangle {
            id: labelBox
            x: dot.width + 4
            y: dot.height / 2 - height / 2
            width: labelText.implicitWidth + 6
            height: labelText.implicitHeight + 2
            color: appPalette.labelBackground
            border.color: appPalette.sightingText
            border.width: 1
            radius: 2
            Text {
                id: labelText
                anchors.centerIn: parent
                text: marker.label
                color: appPalette.labelText
                // An outline (white by day) keeps the text readable where the box lets the map through.
                style: Text.Outline
                styleColor: appPalette.labelOutline
                font.pixelSize: 11
                font.bold: true
            }
        }
        TapHandler {
            onTapped: console.debug("Clicked on marker:", marker.species, "at", marker.latitude,
                                    marker.longitude, "from", marker.timestamp)
        }
    }
}
