import QtQuick
import QtPositioning
import Pelagrin.MapView

// The distance rings around the vessel: one circle per radius in metres.
MapItemView {
    id: rings

    property var centerCoordinate: QtPositioning.coordinate(0, 0)
    property var buffers: [100, 500]
    property color ringColor: appPalette.centreRing
    property real ringWidth: 2
    // Whether the rings are drawn (not before the vessel's first fix).
    property bool shown: true

    model: rings.buffers
    delegate: MapCircle {
        required property var modelData
        center: rings.centerCoordinate
        radius: modelData
        visible: rings.shown
        color: "transparent"
        borderColor: rings.ringColor
        borderWidth: rings.ringWidth
        opacity: 0.5
    }
}
