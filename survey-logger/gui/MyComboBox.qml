import QtQuick
import QtQuick.Controls.Basic

// Drop-down of a list model whose entries have `text` and `enabled`. Pink while its
// first entry (or nothing) is selected, green otherwise. Escape only removes focus.
ComboBox {
    id: control

    property bool sizeToContents: false
    property real widestText: 0

    textRole: "text"
    valueRole: "text"
    padding: 4
    rightPadding: 4 + 9 + 8

    implicitWidth: sizeToContents ? widestText + leftPadding + rightPadding : 85

    TextMetrics { id: metrics; font: control.font }

    function measure() {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            metrics.text = textAt(i)
            widest = Math.max(widest, metrics.advanceWidth)
        }
        widestText = widest
    }
    onCountChanged: measure()
    Component.onCompleted: measure()

    delegate: ItemDelegate {
        required property var model
        required property int index
        width: control.width
        height: control.height
        padding: 4
        enabled: model.enabled
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            text: model.text
            font.pointSize: control.font.pointSize
            font.weight: control.currentIndex === index ? Font.DemiBold : Font.Normal
            color: enabled ? appPalette.fieldText : appPalette.textDisabled
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle { color: highlighted ? appPalette.panel : appPalette.fieldBackground }
    }

    indicator: Canvas {
        x: control.width - width - control.rightPadding / 2 + 4
        y: (control.height - height) / 2
        width: 9
        height: 6
        contextType: "2d"
        // Painted again when pressed and when the colour scheme changes.
        readonly property bool pressed: control.pressed
        readonly property color fill: appPalette.textDisabled
        onPressedChanged: requestPaint()
        onFillChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.moveTo(0, 0)
            ctx.lineTo(width, 0)
            ctx.lineTo(width / 2, height)
            ctx.closePath()
            ctx.fillStyle = fill
            ctx.fill()
        }
    }

    background: Rectangle {
        implicitHeight: 24
        color: control.currentIndex <= 0 ? appPalette.fieldUnacceptable : appPalette.fieldAcceptable
        border.color: control.activeFocus ? appPalette.focusBorder : appPalette.fieldBorder
        border.width: control.activeFocus ? 2 : 1
    }

    Keys.onEscapePressed: control.focus = false
}
