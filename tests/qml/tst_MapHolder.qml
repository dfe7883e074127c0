import QtQuick
import QtTest
import "qrc:/gui"

// The map holder forwards the core's map requests and the zoom buttons to the
// loaded view through the declared map-view operations.
Item {
    id: root
    width: 800
    height: 600

    component RecordingView: MapViewBase {
        property var calls: []
        function displayObservation(tripId, longitude, latitude, species, count, timestamp) {
            calls.push(["displayObservation", tripId, longitude, latitude, species, count,
                        timestamp])
        }
        function deleteObservation(timestamp) { calls.push(["deleteObservation", timestamp]) }
        function deleteGraphics() { calls.push(["deleteGraphics"]) }
        function updateMapTrack(coordinates) { calls.push(["updateMapTrack", coordinates]) }
        function clearTrack() { calls.push(["clearTrack"]) }
        function zoomIn() { calls.push(["zoomIn"]) }
        function zoomOut() { calls.push(["zoomOut"]) }
        function recenter() { calls.push(["recenter"]) }
    }

    Component { id: recordingView; RecordingView {} }
    // A view that draws nothing: every operation is the declared one, doing nothing.
    Component { id: silentView; MapViewBase {} }
    Component { id: notAMapView; Rectangle { color: "red" } }

    MapHolder {
        id: holder
        anchors.fill: parent
    }

    TestCase {
        name: "MapHolder"
        when: windowShown

        function load(component) {
            holder.loader.sourceComponent = component
            holder.loader.active = true
            tryCompare(holder.loader, "status", Loader.Ready)
        }

        function cleanup() {
            holder.loader.active = false
            holder.loader.sourceComponent = undefined
        }

        function findButton(text) {
            for (let i = 0; i < holder.children.length; ++i) {
                const column = holder.children[i]
                for (let j = 0; column.children && j < column.children.length; ++j) {
                    if (column.children[j].text === text)
                        return column.children[j]
                }
            }
            return null
        }

        function test_requestsReachTheLoadedView() {
            load(recordingView)
            const view = holder.loader.item
            compare(holder.view, view)
            verify(trackLogger.mapViewLoaded)

            observationLifecycle.displayObservationPoint("T1", "-170.25", "57.5", "NOFU", "3",
                                                         "2026-12-16 10:00:00")
            observationLifecycle.deleteObservationPoint("2026-12-16 10:00:00")
            observationLifecycle.clearGraphics()
            trackLogger.tilePackageTrackUpdated([[-170.25, 57.5], [-170.2, 57.4]])
            trackLogger.trackClearRequested()
            mouseClick(findButton("+"))
            mouseClick(findButton("\u2212"))

            compare(view.calls.map(call => call[0]),
                    ["displayObservation", "deleteObservation", "deleteGraphics",
                     "updateMapTrack", "clearTrack", "zoomIn", "zoomOut"])
            compare(view.calls[0].slice(1),
                    ["T1", "-170.25", "57.5", "NOFU", "3", "2026-12-16 10:00:00"])
            compare(view.calls[1][1], "2026-12-16 10:00:00")
            compare(view.calls[3][1].length, 2)
        }

        function test_aViewWithoutDrawingIgnoresTheRequests() {
            load(silentView)
            verify(trackLogger.mapViewLoaded)
            observationLifecycle.displayObservationPoint("T1", "-170.25", "57.5", "NOFU", "3",
                                                         "2026-12-16 10:00:00")
            trackLogger.trackClearRequested()
            mouseClick(findButton("+"))
            verify(holder.viewReady)
        }

        function test_onlyMapViewsAreUsed() {
            load(notAMapView)
            compare(holder.view, null)
            verify(!holder.viewReady)
            verify(!trackLogger.mapViewLoaded)
            observationLifecycle.clearGraphics() // nothing to forward to, nothing fails
        }
    }
}
