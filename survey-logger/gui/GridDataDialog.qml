import QtQuick
import QtQuick.Controls.Basic

// "Choose Records": every stored row of the chosen date (or of all dates) under a
// header of column names; OK opens the selected rows in the batch edit dialog. "Problems"
// shows only the rows the data checks flag, each with its findings as a tool-tip.
Dialog {
    id: dialog
    objectName: "gridDataDialog"
    title: "Choose Records"
    width: 1024
    height: 600
    modal: true
    standardButtons: Dialog.Ok | Dialog.Close

    // The selected rows are to be edited together.
    signal rowsChosen()

    CheckBox {
        id: problemsFilter
        objectName: "problemsFilter"
        anchors.top: parent.top
        anchors.left: parent.left
        text: "Problems"
        checked: gridDataModel.problemsOnly
        onToggled: gridDataModel.problemsOnly = checked
        ToolTip.visible: hovered
        ToolTip.text: "Show only the records the data checks flag."
    }
    Text {
        objectName: "problemsChecking"
        anchors.left: problemsFilter.right
        anchors.verticalCenter: problemsFilter.verticalCenter
        visible: gridDataModel.checkingProblems
        text: "Checking\u2026"
        color: appPalette.text
    }

    ScrollView {
        anchors.top: problemsFilter.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: 2000
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOn
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        ListView {
            id: gridDataView
            objectName: "gridDataView"
            model: gridDataModel
            boundsBehavior: Flickable.StopAtBounds
            delegate: GridDataDelegate {}
            // The column names, kept in view above the rows while they scroll.
            headerPositioning: ListView.OverlayHeader
            header: Rectangle {
                objectName: "gridHeader"
                width: 2000
                height: 18
                z: 2
                color: appPalette.gridHeader
                Text {
                    objectName: "gridHeaderText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: gridDataModel.header
                    font.family: "Courier New"
                    font.pointSize: 9
                    color: appPalette.text
                }
            }
        }
    }

    onAccepted: {
        if (observationUpdater.fillBatchForms())
            dialog.rowsChosen()
    }
    onRejected: observationUpdater.endEditing()
}
