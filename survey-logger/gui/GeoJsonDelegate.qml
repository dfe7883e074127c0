import QtQuick
import Qt.labs.qmlmodels
import Pelagrin.MapView

// One survey-area feature on the tile-cache map, by its type: a circle on the ground
// for a point, a line, or a filled area; colour and radius from its properties.
DelegateChooser {
    id: chooser

    readonly property color defaultColor: "#46a2da"

    role: "type"
    DelegateChoice {
        roleValue: "Point"
        MapCircle {
            required property var geometryData
            required property var geometryProperties
            readonly property color fill: geometryProperties.color !== undefined
                                          ? geometryProperties.color : chooser.defaultColor
            center: geometryData.arr[0]
            radius: geometryProperties.radius ? geometryProperties.radius : 20000
            color: fill
            borderWidth: 2
            borderColor: pointHover.hovered ? "magenta" : Qt.darker(fill)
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
            color: lineHover.hovered ? "magenta"
                                 : geometryProperties.color !== undefined
                                   ? geometryProperties.color : Qt.darker(chooser.defaultColor)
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
            readonly property color fill: geometryProperties.color !== undefined
                                          ? geometryProperties.color : chooser.defaultColor
            path: geometryData.arr
            color: fill
            borderWidth: 2
            borderColor: areaHover.hovered ? "magenta" : Qt.darker(fill)
            opacity: 0.6
            HoverHandler { id: areaHover }
            TapHandler { onTapped: console.debug(parent.geometryProperties.name) }
        }
    }
}
