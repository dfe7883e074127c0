import QtQuick
import QtQuick.Controls.Basic

// One of the Settings dialog's exclusive choices, with its hover hint.
RadioButton {
    id: button

    property string hint: ""

    CustomHoverTooltip { id: tooltip; target: button; text: button.hint }
    HoverHandler {
        onHoveredChanged: hovered ? tooltip.open() : tooltip.close()
    }
}
