import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Shown instead of the main window when Pelagrin is already running for this user.
ApplicationWindow {
    id: window
    objectName: "alreadyRunningWindow"
    required property string message

    title: "Pelagrin"
    width: 420
    height: 140
    visible: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        Label {
            text: window.message
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Button {
            text: "OK"
            Layout.alignment: Qt.AlignRight
            onClicked: Qt.quit()
        }
    }
}
