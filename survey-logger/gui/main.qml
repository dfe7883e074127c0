import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import PelagrinWidgetLibrary 1.0
import SerialPortManager 1.0
import UdpTcpHandler 1.0
import PelagrinPrepHandler 1.0

ApplicationWindow {
    id: mainWindow

    readonly property string version: "3.0.0"
    readonly property int lpad: 10
    property var helpFieldsJson: ({})

    title: "Pelagrin " + version
    width: 1280
    height: 800
    visible: true

    function notAvailableYet(action) {
        diagnosticLog.logger("DEBUG", action + " is not available yet")
    }

    SerialPortManager { id: serialPort }
    UdpTcpHandler { id: udpTcpBind }
    PelagrinPrepHandler { id: pelagrinPrep }

    header: MainToolBar {
        onActionRequested: action => mainWindow.notAvailableYet(action)
        onExitRequested: Qt.quit()
    }

    Rectangle {
        anchors.fill: parent
        color: "blue"
    }

    footer: StatusFooter {
        message: diagnosticLog.messageText
        lpad: mainWindow.lpad
    }

    Component.onCompleted: observationDatabase.dbInit()
}
