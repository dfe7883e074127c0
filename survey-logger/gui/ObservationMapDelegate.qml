import QtQuick

// One observation in the list of the main window: its time, species, count and
// behaviour. Green for a species in the validation list, pink otherwise.
Rectangle {
    id: row

    required property string rowText
    required property string species
    required property int index

    // The observation of this row is to be edited.
    signal opened(int index)

    width: ListView.view ? ListView.view.width : 325
    height: 20
    color: mouse.pressed ? appPalette.sightingPressed : mouse.containsMouse ? appPalette.sightingHover
         : speciesValidator.isValidSpeciesCode(species) ? appPalette.sightingValid
                                                        : appPalette.sightingInvalid

    Text {
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 4
        text: row.rowText
        font.family: "Courier New"
        font.bold: true
        font.pointSize: 12
        color: mouse.containsMouse && !mouse.pressed ? appPalette.sightingHoverText
                                                     : appPalette.sightingText
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            row.ListView.view.currentIndex = row.index
            row.opened(row.index)
        }
    }
}
