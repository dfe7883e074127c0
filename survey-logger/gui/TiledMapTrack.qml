import QtQuick
import Pelagrin.MapView

// The vessel's track on the tile-cache map.
MapPolyline {
    property color trackColor: "red"
    property real trackWidth: 3

    color: trackColor
    lineWidth: trackWidth
}
