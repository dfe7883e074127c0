import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// How to use the tool; moved by dragging its header.
Popup {
    id: dialog
    objectName: "helpDialog"
    width: 400
    height: 300
    modal: false
    padding: 0
    closePolicy: Popup.CloseOnEscape

    contentItem: ColumnLayout {
        spacing: 0
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            color: appPalette.prepBar
            Text {
                anchors.centerIn: parent
                text: "Pelagrin Prep Help"
                color: appPalette.prepBarText
                font.bold: true
            }
            DragHandler {
                target: null
                property point start
                onActiveChanged: if (active) start = Qt.point(dialog.x, dialog.y)
                onTranslationChanged: {
                    dialog.x = start.x + translation.x
                    dialog.y = start.y + translation.y
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: appPalette.prepPage
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 15
                Text {
                    objectName: "helpText"
                    Layout.fillWidth: true
                    textFormat: Text.RichText
                    wrapMode: Text.WordWrap
                    font.pixelSize: 14
                    color: appPalette.text
                    text: "<b>Use this interface to download map tiles for use in Pelagrin</b><br><br>"
                          + "<b>Map Browser:</b><br>- Pan the map by dragging.<br>- Zoom using the slider.<br>"
                          + "- Click 'Download' in the toolbar to save tiles for Pelagrin."
                }
                Item { Layout.fillHeight: true }
            }
        }
        Button {
            Layout.alignment: Qt.AlignRight
            Layout.margins: 6
            text: "Close"
            onClicked: dialog.close()
        }
    }
}
