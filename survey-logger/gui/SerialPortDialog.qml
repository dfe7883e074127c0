import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The serial-GPS panel of the Settings dialog, over the core's serialPortPanel.
Item {
    id: panel
    implicitHeight: rows.implicitHeight

    ColumnLayout {
        id: rows
        width: parent.width
        spacing: 6

        RowLayout {
            spacing: 10
            Label { text: "Serial Port GPS setup"; font.bold: true }
            Label { objectName: "serialStatus"; text: serialPortPanel.statusText }
        }
        RowLayout {
            spacing: 10
            ComboBox {
                id: ports
                objectName: "serialPortChooser"
                model: serialPortPanel.entries
                currentIndex: serialPortPanel.currentIndex
                onActivated: index => serialPortPanel.choose(index)
                // As wide as the widest entry, its paddings and the indicator.
                Layout.preferredWidth: widest.width + leftPadding + rightPadding + 9 + 10
                TextMetrics { id: widest; text: serialPortPanel.entries.reduce((a, b) => a.length >= b.length ? a : b, " ") }
                indicator: Canvas {
                    x: ports.width - width - ports.rightPadding
                    y: (ports.height - height) / 2
                    width: 9
                    height: 6
                    // Painted again when the colour scheme changes.
                    readonly property color fill: appPalette.textDisabled
                    onFillChanged: requestPaint()
                    onPaint: {
                        const context = getContext("2d")
                        context.reset()
                        context.moveTo(0, 0)
                        context.lineTo(width, 0)
                        context.lineTo(width / 2, height)
                        context.closePath()
                        context.fillStyle = fill
                        context.fill()
                    }
                }
            }
            PanelButton {
                objectName: "scanPortsButton"
                text: "Scan Ports"
                enabled: !serialPortPanel.searching
                onClicked: serialPortPanel.scan()
            }
            PanelButton {
                objectName: "refreshPortsButton"
                text: "Refresh Ports"
                onClicked: serialPortPanel.refresh()
            }
        }
    }
    BusyIndicator {
        anchors.centerIn: parent
        running: serialPortPanel.searching
        visible: running
    }
}
