import QtQuick
import QtQuick.Controls.Basic

// One-line entry field of the forms. Green while its text satisfies its input rule,
// pink while it does not; a keystroke that cannot lead to an acceptable text is
// refused by the validator. Return is consumed; Escape gives the keys back to the
// hotkeys.
TextField {
    id: field

    property int fieldWidth: 85
    property color acceptableColor: appPalette.fieldAcceptable
    property color unacceptableColor: appPalette.fieldUnacceptable
    property color fontAcceptableColor: appPalette.fieldText
    property color fontUnacceptableColor: appPalette.fieldText
    // Set to give the field a background of its own (the species field's colour).
    property color backgroundOverride: "transparent"

    implicitWidth: fieldWidth
    implicitHeight: Math.max(10, contentHeight + topPadding + bottomPadding)
    font.pointSize: 9
    padding: 3
    color: acceptableInput ? fontAcceptableColor : fontUnacceptableColor
    selectByMouse: true

    background: Rectangle {
        color: field.backgroundOverride.a > 0 ? field.backgroundOverride
                                              : (field.acceptableInput ? field.acceptableColor
                                                                       : field.unacceptableColor)
        border.color: field.activeFocus ? appPalette.focusBorder : appPalette.fieldBorder
        border.width: field.activeFocus ? 2 : 1
    }

    Keys.onReturnPressed: event => event.accepted = true
    Keys.onEscapePressed: field.focus = false
}
