import QtQuick
import QtQuick.Layouts
import PelagrinWidgetLibrary 1.0

// The main window's footer: the status line (red with white text for an error,
// orange for a warning), the countdown with its reset, and the current position,
// red while no fixes arrive ("no fix" before the first fix of the run), and the fix's
// quality: satellites, HDOP and age, coloured by its state.
RowLayout {
    id: footer

    property int lpad: 10
    readonly property int cellWidth: metrics.advanceWidth + 2 * lpad
    readonly property color goodColor: appPalette.good
    readonly property color badColor: appPalette.bad

    spacing: 5

    TextMetrics {
        id: metrics
        font.family: "Courier New"
        font.pixelSize: 14
        text: "-123.456789"
    }

    component Cell: Rectangle {
        property alias text: label.text
        property alias textColor: label.color
        textColor: appPalette.statusText
        implicitWidth: footer.cellWidth
        implicitHeight: 24
        Text {
            id: label
            anchors.fill: parent
            leftPadding: footer.lpad
            verticalAlignment: Text.AlignVCenter
            font.family: "Courier New"
            font.pixelSize: 14
            elide: Text.ElideRight
        }
    }

    Cell {
        objectName: "statusCell"
        Layout.fillWidth: true
        color: diagnosticLog.messageLevel === "ERROR" ? appPalette.statusError
             : diagnosticLog.messageLevel === "WARNING" ? appPalette.statusWarning
                                                        : appPalette.statusNormal
        textColor: diagnosticLog.messageLevel === "ERROR" ? appPalette.statusErrorText
                                                          : appPalette.statusText
        text: diagnosticLog.messageText
    }
    Cell {
        objectName: "countdownCell"
        color: countdown.nearlyDone ? footer.badColor : footer.goodColor
        text: countdown.text
        PelagrinTooltip { text: "Countdown timer. Turns red just before the timer sound plays." }
    }
    PelagrinToolButton {
        text: "Reset Timer"
        Layout.preferredHeight: 24
        onClicked: countdown.resetTimer()
    }
    FixStateColors { id: fixColors }
    TextMetrics {
        id: gpsMetrics
        font: metrics.font
        text: "12 sat, HDOP 99.9, 999 s"
    }
    Cell {
        objectName: "gpsCell"
        implicitWidth: gpsMetrics.advanceWidth + 2 * footer.lpad
        color: fixColors.of(fixWatch.state)
        text: fixWatch.summary
        PelagrinTooltip { text: "Satellites used, HDOP and age of the last GPS fix. Amber: HDOP high or fix old. Red: no fix." }
    }
    Cell {
        objectName: "latitudeCell"
        color: mapHandler.gpsStatus ? footer.goodColor : footer.badColor
        text: mapHandler.hasFix ? mapHandler.currentPosition.latitude.toFixed(6) : "no fix"
        PelagrinTooltip { text: "Current latitude. Red indicates GPS locations are not being received." }
    }
    Cell {
        objectName: "longitudeCell"
        color: mapHandler.gpsStatus ? footer.goodColor : footer.badColor
        text: mapHandler.hasFix ? mapHandler.currentPosition.longitude.toFixed(6) : "no fix"
        PelagrinTooltip { text: "Current longitude. Red indicates GPS locations are not being received." }
    }
}
