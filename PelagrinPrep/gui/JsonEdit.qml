import QtQuick

// The placeholder shown before the user enters the map browser.
Rectangle {
    color: "#f0f0f0"
    function startDownload() {}
    Text {
        anchors.centerIn: parent
        text: ""
        font.pointSize: 18
    }
}
