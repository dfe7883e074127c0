import QtQuick
import QtQuick.Controls.Basic

// One row of the review grid: date, time and the row's fixed-width text. A click
// selects it; with Ctrl it toggles, with Shift it extends from the first selected row.
// A row the data checks flag shows its findings as a tool-tip while the pointer rests on it.
Rectangle {
    id: row

    required property int index
    required property string date
    required property string time
    required property string values
    required property bool selected
    required property string problems

    width: 2000
    height: 16
    color: selected ? appPalette.gridSelected : appPalette.gridCell

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: row.date + "  " + row.time + "  " + row.values
        font.family: "Courier New"
        font.pointSize: 9
        color: appPalette.text
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && row.problems !== ""
    ToolTip.text: row.problems
    ToolTip.delay: 300

    MouseArea {
        anchors.fill: parent
        onClicked: mouse => {
            if (mouse.modifiers & Qt.ControlModifier)
                gridDataModel.toggleGridRowSelected(row.index)
            else if (mouse.modifiers & Qt.ShiftModifier)
                gridDataModel.setGridRowSelectedRange(row.index)
            else
                gridDataModel.setSingleGridRowSelected(row.index)
        }
    }
}
