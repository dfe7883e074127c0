import QtQuick

// Holds one field of a form row: the field while its optional flag shows it, an
// empty placeholder of `placeholderWidth` in its place otherwise.
Item {
    id: slot
    property bool shown: true
    property int placeholderWidth: 91
    default property alias content: holder.data
    implicitWidth: shown ? holder.childrenRect.width : placeholderWidth
    implicitHeight: holder.childrenRect.height
    Item {
        id: holder
        visible: slot.shown
        width: childrenRect.width
        height: childrenRect.height
    }
}
