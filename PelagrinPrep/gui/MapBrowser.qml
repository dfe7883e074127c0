import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs

// A plain tile grid of the tile service to find the survey area: drag to pan, the wheel
// or the slider to zoom (about the pointer, or the centre), Download to fill a folder or
// an MBTiles file with the view's tiles at this level and the chosen number of deeper ones.
Item {
    id: browser
    objectName: "mapBrowser"

    property int zoomLevel: 10
    property int minZoom: 0
    property int maxZoom: 19
    property int tileSize: 256
    property int levels: 3
    property var tiles: []
    readonly property alias view: flick

    function startDownload() { targetDialog.open() }

    function refreshTiles() {
        browser.tiles = browserGeometry.visibleTiles(flick.contentX, flick.contentY, flick.width,
                                                     flick.height, browser.zoomLevel)
    }

    function zoomBy(levels, point) {
        if (levels === 0)
            return
        const old = browser.zoomLevel
        const position = browserGeometry.zoomAbout(Qt.point(flick.contentX, flick.contentY),
                                                   point, old, old + levels)
        browser.zoomLevel = old + levels
        flick.contentX = position.x
        flick.contentY = position.y
        browser.refreshTiles()
    }

    // The view on a coordinate at the current level.
    function centreOn(latitude, longitude) {
        flick.contentX = browserGeometry.lon2tile(longitude, browser.zoomLevel) * tileSize - flick.width / 2
        flick.contentY = browserGeometry.lat2tile(latitude, browser.zoomLevel) * tileSize - flick.height / 2
        browser.refreshTiles()
    }

    function download(folder) {
        const box = browserGeometry.downloadBox(flick.contentX, flick.contentY, flick.width,
                                                flick.height, browser.zoomLevel, browser.levels,
                                                browser.maxZoom)
        tileManager.downloadTiles(box.north, box.south, box.east, box.west, box.firstLevel,
                                  box.lastLevel, folder)
    }

    Flickable {
        id: flick
        objectName: "browserView"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: Math.pow(2, browser.zoomLevel) * browser.tileSize
        contentHeight: contentWidth
        onContentXChanged: browser.refreshTiles()
        onContentYChanged: browser.refreshTiles()
        onWidthChanged: browser.refreshTiles()
        onHeightChanged: browser.refreshTiles()

        Repeater {
            model: browser.tiles
            delegate: Image {
                required property var modelData
                x: modelData.x * browser.tileSize
                y: modelData.y * browser.tileSize
                width: browser.tileSize
                height: browser.tileSize
                asynchronous: true
                // The scheme's look is part of the id: a change of scheme fetches the tiles again
                // through its filter.
                source: "image://usgs/" + modelData.z + "/" + modelData.y + "/" + modelData.x + "/"
                        + appPalette.tileFilter
                opacity: status === Image.Ready ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 150 } }
            }
        }

        // Each wheel event zooms one level about the pointer, whatever its size.
        MouseArea {
            width: flick.contentWidth
            height: flick.contentHeight
            acceptedButtons: Qt.NoButton
            onWheel: wheel => {
                browser.zoomBy(browserGeometry.wheelZoom(browser.zoomLevel, wheel.angleDelta.y,
                                                         browser.minZoom, browser.maxZoom)
                               - browser.zoomLevel,
                               Qt.point(wheel.x - flick.contentX, wheel.y - flick.contentY))
                wheel.accepted = true
            }
        }
    }

    Rectangle {
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.top: parent.top
        anchors.topMargin: 50
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 50
        width: 40
        color: appPalette.prepVeil
        radius: 5
        z: 1
        Text { text: "+"; color: appPalette.text; anchors.top: parent.top; anchors.horizontalCenter: parent.horizontalCenter }
        Slider {
            id: zoomSlider
            objectName: "zoomSlider"
            orientation: Qt.Vertical
            anchors.fill: parent
            anchors.topMargin: 18
            anchors.bottomMargin: 18
            from: 0
            to: 19
            stepSize: 1
            value: browser.zoomLevel
            onMoved: browser.zoomBy(Math.round(value) - browser.zoomLevel,
                                    Qt.point(flick.width / 2, flick.height / 2))
        }
        Text { text: "-"; color: appPalette.text; anchors.bottom: parent.bottom; anchors.horizontalCenter: parent.horizontalCenter }
    }

    // Over the map while the tile service cannot be reached, saying why.
    Rectangle {
        objectName: "serviceProblem"
        visible: !tileServiceStatus.reachable
        anchors.top: parent.top
        anchors.topMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 100, 480)
        height: serviceMessage.implicitHeight + 24
        color: appPalette.prepNotice
        border.color: appPalette.prepNoticeBorder
        radius: 4
        z: 2
        Text {
            id: serviceMessage
            objectName: "serviceMessage"
            anchors.fill: parent
            anchors.margins: 12
            text: tileServiceStatus.message
            color: appPalette.prepBarText
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }
    }

    // Where the tiles go: a tile folder, or one MBTiles file.
    Dialog {
        id: targetDialog
        objectName: "targetDialog"
        title: "Download to"
        modal: true
        standardButtons: Dialog.Cancel
        width: 360
        x: (browser.width - width) / 2
        y: (browser.height - height) / 2
        Column {
            width: parent.width
            spacing: 12
            Label {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "A tile folder, or one MBTiles file (.mbtiles). Tiles it already holds are not fetched again."
            }
            Row {
                spacing: 8
                Button {
                    objectName: "folderTargetButton"
                    text: "Tile Folder..."
                    onClicked: {
                        targetDialog.close()
                        folderDialog.open()
                    }
                }
                Button {
                    objectName: "mbtilesTargetButton"
                    text: "MBTiles File..."
                    onClicked: {
                        targetDialog.close()
                        mbtilesDialog.open()
                    }
                }
            }
        }
    }

    FolderDialog {
        id: folderDialog
        title: "Select Download Location"
        onAccepted: browser.download(selectedFolder.toString())
    }

    FileDialog {
        id: mbtilesDialog
        objectName: "mbtilesDialog"
        title: "Select MBTiles File"
        fileMode: FileDialog.SaveFile
        nameFilters: ["MBTiles files (*.mbtiles)"]
        defaultSuffix: "mbtiles"
        onAccepted: browser.download(tileManager.mbtilesFileOf(selectedFile.toString()))
    }

    Dialog {
        id: progressDialog
        objectName: "progressDialog"
        title: "Downloading Tiles..."
        modal: true
        closePolicy: Popup.NoAutoClose
        width: 300
        x: (browser.width - width) / 2
        y: (browser.height - height) / 2
        Column {
            width: parent.width
            spacing: 8
            Label { id: progressLabel; objectName: "progressLabel"; text: "Starting download..." }
            ProgressBar { id: progressBar; width: parent.width; from: 0; to: 1 }
        }
    }

    Dialog {
        id: completionDialog
        objectName: "completionDialog"
        title: tileManager.completionTitle
        modal: true
        standardButtons: Dialog.Ok
        width: 360
        x: (browser.width - width) / 2
        y: (browser.height - height) / 2
        Label {
            objectName: "completionText"
            width: parent.width
            wrapMode: Text.WordWrap
            text: tileManager.completionText
        }
    }

    Dialog {
        id: refusalDialog
        objectName: "refusalDialog"
        title: "Download refused"
        modal: true
        standardButtons: Dialog.Ok
        width: 360
        x: (browser.width - width) / 2
        y: (browser.height - height) / 2
        Label {
            id: refusalText
            objectName: "refusalText"
            width: parent.width
            wrapMode: Text.WordWrap
        }
    }

    Connections {
        target: tileManager
        function onDownloadRefused(reason) {
            refusalText.text = "Nothing was downloaded: " + reason + "."
            refusalDialog.open()
        }
        function onDownloadProgress(current, total) {
            if (!progressDialog.opened)
                progressDialog.open()
            progressBar.value = current / total
            progressLabel.text = "Downloading tile " + current + " of " + total
        }
        function onDownloadFinished() {
            progressDialog.close()
            completionDialog.open()
        }
    }

    Component.onCompleted: browser.centreOn(64.8378, -147.7164)
}
