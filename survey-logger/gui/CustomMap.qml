import QtQuick
import QtPositioning
import Pelagrin.MapView
import FileIO 1.0

// The moving map over a tile-cache folder: the folder's tiles (the built-in world map
// while the folder holds none), everything outside the folder's tiles masked, the
// distance rings and dot at the vessel, the track, the survey areas and the day's
// observations. What it shows comes from mapHandler and the core's requests.
MapViewBase {
    id: root
    objectName: "customMap"

    property alias myOSMmap: map
    property bool isMapOnline: false
    // The pointer is down on the map: a view change now is the user's drag.
    property bool isUserInteracting: false
    // The markers drawn, for removal by time stamp.
    property var markers: []

    function zoomIn() { map.zoomLevel = mapHandler.limitZoom(Math.round(map.zoomLevel + 1)) }
    function zoomOut() { map.zoomLevel = mapHandler.limitZoom(Math.round(map.zoomLevel - 1)) }
    function recenter() { mapHandler.recenter() }
    function displayObservation(tripId, longitude, latitude, species, countIn, timestamp) {
        const marker = markerComponent.createObject(map, {
            coordinate: QtPositioning.coordinate(latitude, longitude),
            latitude: String(latitude), longitude: String(longitude), species: species,
            countIn: String(countIn), tripId: tripId, timestamp: timestamp,
            label: species + " " + timestamp })
        if (marker === null) {
            console.debug("Error loading marker component:", markerComponent.errorString())
            return
        }
        marker.visible = Qt.binding(() => mapHandler.maxMarkerSize > 0)
        root.markers.push(marker)
    }
    function deleteObservation(timestamp) {
        root.markers = root.markers.filter(marker => {
            if (marker.timestamp !== timestamp)
                return true
            marker.destroy()
            return false
        })
    }
    // Every drawn observation and the track go; the rings, mask and survey areas stay.
    function deleteGraphics() {
        root.markers.forEach(marker => marker.destroy())
        root.markers = []
        track.path = []
    }
    function clearTrack() { track.path = [] }
    // Where a new view looks first: the vessel, or before the first fix the middle of
    // the folder's tiles (the whole world without tiles).
    function initialCenter() {
        if (mapHandler.hasFix)
            return mapHandler.currentPosition
        if (mapHandler.holdsTiles)
            return QtPositioning.coordinate((mapHandler.minLat + mapHandler.maxLat) / 2,
                                            (mapHandler.minLon + mapHandler.maxLon) / 2)
        return QtPositioning.coordinate(0, 0)
    }
    // While following the ship, each fix centres the map on it.
    function follow() {
        if (mapHandler.autopan && mapHandler.hasFix)
            map.center = mapHandler.currentPosition
    }
    function deleteTrack() { track.path = [] }
    function loadGeoJson(geoJsonText) {
        geoJsonModel.clear()
        geoJsonParser.parseGeoJson(geoJsonText).forEach(item => geoJsonModel.append(item))
    }
    function clearGeoJson() { geoJsonModel.clear() }
    function loadGeoJsonFile(path) {
        if (path === "")
            return
        geoJSONFile.source = path
        root.loadGeoJson(geoJSONFile.read())
    }

    Component { id: markerComponent; ObservationMarker {} }
    FileIO { id: geoJSONFile }
    ListModel { id: geoJsonModel }

    MapView {
        id: map
        objectName: "customMapView"
        tileLook: appPalette.tileFilter
        anchors.fill: parent
        tileFolder: mapHandler.shownTileFolder
        onZoomLevelChanged: {
            const limited = mapHandler.limitZoom(zoomLevel)
            if (limited !== zoomLevel)
                zoomLevel = limited
        }
        // A drag stops following the ship until Recenter.
        onPointerPressed: root.isUserInteracting = true
        onPointerReleased: root.isUserInteracting = false
        onViewChanged: {
            if (root.isUserInteracting && mapHandler.autopan)
                mapHandler.autopan = false
        }

        MapExtentMask {
            objectName: "mask"
            visible: mapHandler.holdsTiles
            color: appPalette.mapBackground
            minLat: mapHandler.minLat
            maxLat: mapHandler.maxLat
            minLon: mapHandler.minLon
            maxLon: mapHandler.maxLon
        }
        MapCircle {
            objectName: "positionDot"
            visible: mapHandler.hasFix
            center: mapHandler.currentPosition
            radius: 5
            color: appPalette.vessel
            borderColor: appPalette.vessel
            borderWidth: 2
        }
        TiledMapTrack { id: track; objectName: "track" }
    }
    TiledMapCenterMarker {
        objectName: "vesselRings"
        map: map
        shown: mapHandler.hasFix
        centerCoordinate: mapHandler.currentPosition
        buffers: [mapHandler.bufferThreeRadius, mapHandler.bufferTwoRadius,
                  mapHandler.bufferOneRadius]
        ringColor: appPalette.centreRing
    }
    MapItemView {
        map: map
        model: geoJsonModel
        delegate: GeoJsonDelegate {}
    }

    Connections {
        target: mapHandler
        function onGeoJsonAdded(file) { root.loadGeoJsonFile(file) }
        function onGeoJsonRemoved() { root.clearGeoJson() }
        function onCurrentPositionChanged() { root.follow() }
        function onRecenterRequested() { map.zoomLevel = mapHandler.recenterZoomLevel() }
        function onCoordinateAdded(lat, lon) {
            track.addCoordinate(QtPositioning.coordinate(lat, lon))
            if (track.pathLength > mapHandler.maxTrackVertices)
                track.removeFirst(1)
        }
        function onTrackLogUpdated() { track.setLonLatPath(mapHandler.trackLog) }
    }

    // Zoom and centre are set once: later settings or fixes leave a chosen view alone.
    Component.onCompleted: {
        map.zoomLevel = mapHandler.holdsTiles ? Math.max(0, mapHandler.minZoom) : 2
        map.center = root.initialCenter()
        mapHandler.geoJsonList.forEach(file => root.loadGeoJsonFile(file))
    }
}
