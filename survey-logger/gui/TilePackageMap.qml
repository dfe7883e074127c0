import QtQuick
import Pelagrin.MapView
import Pelagrin.OfflineMap 1.0

// The moving map over a tile package (or, with readsMbtiles, over an MBTiles file): the
// map item and the OfflineMap that draws the basemap file, the vessel with its rings, the
// track, the observations and the survey areas into it. A press on the map starts a user interaction; a viewpoint change during it
// that moved the map away from the vessel stops following the vessel.
MapViewBase {
    id: root
    objectName: "tilePackageMap"

    property alias myTPKmap: offlineMap
    property alias mapItem: map
    property bool isUserInteracting: false
    // The basemap is the hub's MBTiles file instead of its tile package.
    property bool readsMbtiles: false

    function zoomIn() { offlineMap.zoomIn() }
    function zoomOut() { offlineMap.zoomOut() }
    function recenter() { mapHandler.recenter() }
    function displayObservation(tripId, longitude, latitude, species, count, timestamp) {
        offlineMap.displayObservation(tripId, longitude, latitude, species, count, timestamp)
    }
    function deleteObservation(timestamp) { offlineMap.deleteObservation(timestamp) }
    function deleteGraphics() { offlineMap.deleteGraphics() }
    function updateMapTrack(coordinates) { offlineMap.updateMapTrack(coordinates) }
    function clearTrack() { offlineMap.clearTrack() }

    MapView {
        id: map
        objectName: "tilePackageMapView"
        tileLook: appPalette.tileFilter
        anchors.fill: parent
        maximumZoomLevel: 23
        Component.onCompleted: forceActiveFocus()
        onMapScaleChanged: offlineMap.mapScaleChanged()
        onViewChanged: {
            if (root.isUserInteracting && offlineMap.wasPanned()) {
                root.isUserInteracting = false
                mapHandler.autopan = false
            }
        }
        onPointerPressed: root.isUserInteracting = true
        onPointerReleased: root.isUserInteracting = false
        onClicked: point => {
            console.debug("Map clicked at", point.x, point.y)
            offlineMap.identifyFeature(point.x, point.y)
        }
    }

    OfflineMap {
        id: offlineMap
        mapView: map
        colours: ({ sighting: appPalette.track, halo: appPalette.labelOutline,
                    track: appPalette.track, vessel: appPalette.vessel,
                    areaPoint: appPalette.areaPoint, areaLine: appPalette.areaLine,
                    areaFill: appPalette.areaFill })
    }
    Binding {
        target: offlineMap
        property: "tilePackagePath"
        value: mapHandler.tilePackageFile
        when: !root.readsMbtiles
    }
    Binding {
        target: offlineMap
        property: "mbtilesPath"
        value: mapHandler.mbtilesFile
        when: root.readsMbtiles
    }
}
