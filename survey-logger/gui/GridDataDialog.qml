import QtQuick
import QtQuick.Controls.Basic

// "Choose Records": every stored row of the chosen date (or of all dates) under a
// header of column names; OK opens the selected rows in the batch edit dialog.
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

    ScrollView {
        anchors.fill: parent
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
                color: "darkgrey"
                Text {
                    objectName: "gridHeaderText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: gridDataModel.header
                    font.family: "Courier New"
                    font.pointSize: 9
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
