import QtQuick
import QtQuick.Controls.Basic

// The centre of the main window: the loaded map view over a blue area, with zoom
// buttons in its top-right corner while a view is loaded.
Rectangle {
    id: holder
    color: "blue"

    property alias loader: mapLoader
    property bool useTPK: false
    readonly property bool viewReady: mapLoader.status === Loader.Ready && mapLoader.item !== null
    readonly property var view: viewReady ? mapLoader.item : null

    Binding {
        target: trackLogger
        property: "mapViewLoaded"
        value: holder.viewReady
    }

    // Requests of the core to whichever map view is loaded; ignored without one.
    Connections {
        target: observationLifecycle
        function onDisplayObservationPoint(tripId, lon, lat, species, count, timestamp) {
            if (holder.view && holder.view.displayObservation)
                holder.view.displayObservation(tripId, lon, lat, species, count, timestamp)
        }
        function onDeleteObservationPoint(timestamp) {
            if (holder.view && holder.view.deleteObservation)
                holder.view.deleteObservation(timestamp)
        }
        function onClearGraphics() {
            if (holder.view && holder.view.deleteGraphics)
                holder.view.deleteGraphics()
        }
    }
    Connections {
        target: trackLogger
        function onTilePackageTrackUpdated(coordinates) {
            if (holder.view && holder.view.updateMapTrack)
                holder.view.updateMapTrack(coordinates)
        }
        function onTrackClearRequested() {
            if (!holder.view)
                return
            if (holder.useTPK && holder.view.clearTrack)
                holder.view.clearTrack()
            else if (!holder.useTPK && holder.view.deleteTrack)
                holder.view.deleteTrack()
        }
    }

    Loader {
        id: mapLoader
        anchors.fill: parent
        active: false
    }

    component ZoomButton: Button {
        width: 36
        height: 36
        font.bold: true
        font.pixelSize: 22
        background: Rectangle {
            radius: 5
            color: parent.down ? "darkgrey" : "#e3e3e3"
            border.color: "grey"
        }
    }

    Column {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        spacing: 6
        z: 1
        visible: mapLoader.item !== null
        ZoomButton {
            text: "+"
            onClicked: if (mapLoader.item && mapLoader.item.zoomIn) mapLoader.item.zoomIn()
            ToolTip.visible: hovered
            ToolTip.text: "Zoom in"
        }
        ZoomButton {
            text: "\u2212"
            onClicked: if (mapLoader.item && mapLoader.item.zoomOut) mapLoader.item.zoomOut()
            ToolTip.visible: hovered
            ToolTip.text: "Zoom out"
        }
    }
}
