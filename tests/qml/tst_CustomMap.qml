import QtQuick
import QtTest
import "qrc:/gui"

// The tile-cache map view over the real core and map hub: observation markers, the
// track, zoom limits and the recenter level.
Item {
    id: root
    width: 800
    height: 600

    CustomMap { id: map; anchors.fill: parent }

    TestCase {
        name: "CustomMap"
        when: windowShown

        function markers() { return map.markers }
        function init() { map.deleteGraphics() }

        function test_markersFollowTheCapAndGoByTimeStamp() {
            map.displayObservation("T-1", -170.25, 57.15, "NOFU", 3, "2026-12-16 10:00:00")
            map.displayObservation("T-1", -170.26, 57.16, "BLKI", 1, "2026-12-16 10:00:00")
            map.displayObservation("T-1", -170.27, 57.17, "TBMU", 2, "2026-12-16 10:00:05")
            compare(markers().length, 3)
            compare(markers()[0].label, "NOFU 2026-12-16 10:00:00")
            mapHandler.maxMarkerSize = 0
            verify(markers().every(marker => !marker.visible))
            findChild(map, "customMapView").pan(20, 10) // moving the map shows none again
            mapHandler.currentPositionChanged()
            verify(markers().every(marker => !marker.visible))
            mapHandler.maxMarkerSize = 40
            verify(markers().every(marker => marker.visible))
            // Both markers of one time stamp go.
            map.deleteObservation("2026-12-16 10:00:00")
            compare(markers().length, 1)
            compare(markers()[0].species, "TBMU")
            map.deleteGraphics()
            compare(markers().length, 0)
        }

        function test_noVesselBeforeTheFirstFixButTheMarkers() {
            const view = findChild(map, "customMapView")
            view.zoomLevel = 19
            const here = view.center
            const centre = view.fromCoordinate(here)
            // No fix has come in this run: no yellow dot in the middle, no rings.
            verify(!mapHandler.hasFix)
            verify(!findChild(map, "positionDot").visible)
            waitForRendering(map)
            const image = grabImage(map)
            verify(!(image.red(centre.x, centre.y) > 240 && image.green(centre.x, centre.y) > 240
                     && image.blue(centre.x, centre.y) < 20))
            map.displayObservation("T-1", here.longitude, here.latitude, "NOFU", 3, "12:00:00")
            // The label box, white, right of the dot (beyond the position dot at this zoom).
            tryVerify(() => grabImage(map).red(centre.x + 60, centre.y) > 230
                            && grabImage(map).blue(centre.x + 60, centre.y) > 230)
            map.deleteObservation("12:00:00")
            tryVerify(() => grabImage(map).blue(centre.x + 60, centre.y) < 230)
        }

        function test_surveyAreasAreDrawnWithTheirColourAndRadius() {
            const view = findChild(map, "customMapView")
            view.zoomLevel = 12
            const here = view.center
            const east = here.atDistanceAndAzimuth(3000, 90)
            const hole = here.atDistanceAndAzimuth(3000, 270)
            // A red point of 500 m three kilometres east; a polygon around the west point
            // with a hole at it, drawn filled (the outer ring only).
            const text = JSON.stringify({ type: "FeatureCollection", features: [
                { type: "Feature", properties: { radius: 500, color: "red" },
                  geometry: { type: "Point", coordinates: [east.longitude, east.latitude] } },
                { type: "Feature", properties: { color: "blue" },
                  geometry: { type: "Polygon", coordinates: [
                      [[hole.longitude - 0.05, hole.latitude - 0.02], [hole.longitude + 0.05, hole.latitude - 0.02],
                       [hole.longitude + 0.05, hole.latitude + 0.02], [hole.longitude - 0.05, hole.latitude + 0.02],
                       [hole.longitude - 0.05, hole.latitude - 0.02]],
                      [[hole.longitude - 0.01, hole.latitude - 0.005], [hole.longitude + 0.01, hole.latitude - 0.005],
                       [hole.longitude + 0.01, hole.latitude + 0.005], [hole.longitude - 0.01, hole.latitude + 0.005],
                       [hole.longitude - 0.01, hole.latitude - 0.005]]] } }] })
            map.loadGeoJson(text)
            const pointAt = view.fromCoordinate(east)
            const edge = view.fromCoordinate(east.atDistanceAndAzimuth(700, 90))
            const holeAt = view.fromCoordinate(hole)
            const reddish = (image, p) => image.red(p.x, p.y) > 200 && image.blue(p.x, p.y) < 150
            const bluish = (image, p) => image.blue(p.x, p.y) > 200 && image.red(p.x, p.y) < 150
            tryVerify(() => {
                const image = grabImage(map)
                return reddish(image, pointAt) && bluish(image, holeAt)
            })
            verify(!reddish(grabImage(map), edge)) // beyond the 500 m
            map.clearGeoJson()
        }

        function test_clearTrackEmptiesTheLine() {
            const track = findChild(map, "track")
            mapHandler.coordinateAdded(57.1, -170)
            verify(track.pathLength > 0)
            map.clearTrack()
            compare(track.pathLength, 0)
        }

        function test_trackKeepsTheNewestPoints() {
            const track = findChild(map, "track")
            map.deleteTrack()
            mapHandler.maxTrackVertices = 3
            for (let i = 1; i <= 5; ++i)
                mapHandler.coordinateAdded(57 + i / 100, -170)
            compare(track.pathLength, 3)
            compare(track.path[0].latitude, 57.03)
            compare(track.path[2].latitude, 57.05)
            map.deleteTrack()
            mapHandler.coordinateAdded(58, -171)
            compare(track.pathLength, 1)
        }

        function test_zoomStaysWithinTheFolderLevels() {
            const view = findChild(map, "customMapView")
            mapHandler.setOfflineMode(true)
            mapHandler.setMinZoom(10)
            mapHandler.setMaxZoom(14)
            view.zoomLevel = 12
            for (let i = 0; i < 5; ++i)
                map.zoomIn()
            compare(view.zoomLevel, 14)
            for (let i = 0; i < 8; ++i)
                map.zoomOut()
            compare(view.zoomLevel, 10)
            mapHandler.recenter()
            compare(view.zoomLevel, 14)
            mapHandler.setMinZoom(-999)
            mapHandler.setMaxZoom(-999)
        }
    }
}
