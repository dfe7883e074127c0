import QtQuick
import Qt.labs.qmlmodels
import Pelagrin.MapView

// One survey-area feature on the tile-cache map, by its type: a circle on the ground
// for a point, a line, or a filled area; colour and radius from its properties.
DelegateChooser {
    id: chooser

    readonly property color defaultColor: appPalette.overlay
    // A feature's own colour shows by day; in the dark schemes every feature takes the
    // palette's, so that no bright colour reaches the screen.
    function colourOf(properties) {
        return properties.color !== undefined && appPalette.scheme === "Day" ? properties.color
                                                                             : defaultColor
    }

    role: "type"
    DelegateChoice {
        roleValue: "Point"
        MapCircle {
            required property var geometryData
            required property var geometryProperties
            readonly property color fill: chooser.colourOf(geometryProperties)
            center: geometryData.arr[0]
            radius: geometryProperties.radius ? geometryProperties.radius : 20000
            color: fill
            borderWidth: 2
            borderColor: pointHover.hovered ? appPalette.overlayHover : Qt.darker(fill)
            opacity: 0.6
            HoverHandler { id: pointHover }
            TapHandler { onTapped: console.debug(parent.geometryProperties.name) }
        }
    }
    DelegateChoice {
        roleValue: "LineString"
        MapPolyline {
            required property var geometryData
            required property var geometryProperties
            path: geometryData.arr
            color: lineHover.hovered ? appPalette.overlayHover
                                     : geometryProperties.color !== undefined
                                       ? chooser.colourOf(geometryProperties)
                                       : Qt.darker(chooser.defaultColor)
            lineWidth: 2
            opacity: 0.6
            HoverHandler { id: lineHover }
            TapHandler { onTapped: console.debug(parent.geometryProperties.name) }
        }
    }
    DelegateChoice {
        roleValue: "Polygon"
        MapPolygon {
            required property var geometryData
            required property var geometryProperties
            readonly property color fill: chooser.colourOf(geometryProperties)
            path: geometryData.arr
            color: fill
            borderWidth: 2
            borderColor: areaHover.hovered ? appPalette.overlayHover : Qt.darker(fill)
            opacity: 0.6
            HoverHandler { id: areaHover }
            TapHandler { onTapped: console.debug(parent.geometryProperties.name) }
        }
    }
}
