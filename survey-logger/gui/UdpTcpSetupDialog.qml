import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The network-GPS panel of the Settings dialog, over the core's networkPanel.
Item {
    id: panel
    implicitHeight: rows.implicitHeight

    ColumnLayout {
        id: rows
        width: parent.width
        spacing: 6

        RowLayout {
            spacing: 10
            Label { text: "TCP/IP setup"; font.bold: true }
            Label { objectName: "networkStatus"; text: networkPanel.statusText }
        }
        RowLayout {
            spacing: 10
            ButtonGroup { id: protocols }
            SettingsChoiceButton {
                objectName: "udpChoice"
                text: "UDP"
                hint: "Stream NMEA gps data over UDP"
                ButtonGroup.group: protocols
                checked: networkPanel.udp
                onClicked: networkPanel.chooseUdp()
            }
            SettingsChoiceButton {
                objectName: "tcpChoice"
                text: "TCP"
                hint: "Stream NMEA gps data over TCP"
                ButtonGroup.group: protocols
                checked: networkPanel.tcp
                onClicked: networkPanel.chooseTcp()
            }
        }
        RowLayout {
            spacing: 10
            TextField {
                objectName: "addressField"
                placeholderText: "IP address 127.0.0.1"
                Layout.preferredWidth: 150
                Component.onCompleted: text = networkPanel.address
                onTextEdited: networkPanel.editAddress(text)
                background: Rectangle {
                    color: networkPanel.addressAcceptable ? appPalette.fieldBackground : appPalette.fieldAlert
                    border.color: appPalette.alertBorder
                    border.width: 2
                }
            }
            TextField {
                objectName: "portField"
                placeholderText: "port"
                Layout.preferredWidth: 80
                Component.onCompleted: text = networkPanel.portText
                onTextEdited: networkPanel.editPort(text)
                background: Rectangle {
                    color: networkPanel.portAcceptable ? appPalette.fieldBackground : appPalette.fieldAlert
                }
            }
            PanelButton {
                objectName: "connectButton"
                text: "Connect"
                onClicked: networkPanel.connectStream()
            }
            Label {
                objectName: "addressKind"
                text: networkPanel.addressKindText
                visible: text !== ""
            }
            Label {
                objectName: "connectProblem"
                text: networkPanel.connectProblem
                color: appPalette.alertText
                visible: text !== ""
            }
        }
    }
}
