import QtQuick

// The placeholder shown before the user enters the map browser.
Rectangle {
    color: appPalette.prepEditor
    function startDownload() {}
    Text {
        anchors.centerIn: parent
        text: ""
        font.pointSize: 18
        color: appPalette.text
    }
}
