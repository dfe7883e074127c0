import QtQuick
import Pelagrin.MapView

// The vessel's track on the tile-cache map.
MapPolyline {
    property color trackColor: appPalette.track
    property real trackWidth: 3

    color: trackColor
    lineWidth: trackWidth
}
