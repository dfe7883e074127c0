import QtQuick
import QtQuick.Controls.Basic

// The centre of the main window: the loaded map view over a blue area, with zoom
// buttons in its top-right corner while a view is loaded.
Rectangle {
    id: holder
    color: appPalette.mapBackground

    property alias loader: mapLoader
    property bool useTPK: false
    property bool useMBTiles: false
    // The view to load: the tile-package, MBTiles or tile-cache view; empty: none.
    property url viewSource: ""
    readonly property bool viewReady: view !== null
    // The loaded view; a loaded item that is no map view is never used.
    readonly property MapViewBase view: mapLoader.status === Loader.Ready
                                        && mapLoader.item instanceof MapViewBase
                                        ? mapLoader.item : null

    // The tile folder the loaded view was built with.
    property string builtTileFolder: ""

    Binding {
        target: trackLogger
        property: "mapViewLoaded"
        value: holder.viewReady
    }

    // A new view starts empty: the core draws the day on it.
    onViewChanged: {
        if (holder.view === null)
            return
        holder.builtTileFolder = mapHandler.shownTileFolder
        dayOnMap.viewShown()
    }

    // Requests of the core to whichever map view is loaded; ignored without one.
    Connections {
        target: observationLifecycle
        enabled: holder.viewReady
        function onDisplayObservationPoint(tripId, lon, lat, species, count, timestamp) {
            holder.view.displayObservation(tripId, lon, lat, species, count, timestamp)
        }
        function onDeleteObservationPoint(timestamp) { holder.view.deleteObservation(timestamp) }
        function onClearGraphics() { holder.view.deleteGraphics() }
    }
    Connections {
        target: trackLogger
        enabled: holder.viewReady
        function onTilePackageTrackUpdated(coordinates) { holder.view.updateMapTrack(coordinates) }
        function onTrackClearRequested() { holder.view.clearTrack() }
    }

    Loader {
        id: mapLoader
        anchors.fill: parent
        active: false
        source: holder.viewSource
    }

    // Another tile folder: the tile-cache view is built again with the new folder and
    // its bounds, on the next turn of the event loop (the old view may still be
    // building). The same folder again (Settings OK) keeps the view, its zoom and centre.
    Connections {
        target: mapHandler
        enabled: !holder.useTPK && !holder.useMBTiles
        function onTileFolderSet() {
            if (!mapLoader.active || mapHandler.shownTileFolder === holder.builtTileFolder)
                return
            mapLoader.active = false
            reactivation.start()
        }
    }
    Timer {
        id: reactivation
        interval: 0
        onTriggered: mapLoader.active = true
    }

    component ZoomButton: Button {
        id: zoomButton
        width: 36
        height: 36
        font.bold: true
        font.pixelSize: 22
        background: Rectangle {
            radius: 5
            color: zoomButton.down ? appPalette.mapButtonDown : appPalette.mapButton
            border.color: appPalette.border
        }
    }

    Column {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        spacing: 6
        z: 1
        visible: holder.viewReady
        ZoomButton {
            text: "+"
            onClicked: holder.view.zoomIn()
            ToolTip.visible: hovered
            ToolTip.text: "Zoom in"
        }
        ZoomButton {
            text: "\u2212"
            onClicked: holder.view.zoomOut()
            ToolTip.visible: hovered
            ToolTip.text: "Zoom out"
        }
    }
}
