import QtQuick
import QtQuick.Controls.Basic

// One tab of the Settings dialog. Rows below the dialog's lower edge (a 1280x800 screen
// shows only part of the GPS panels) are reached by scrolling; the bar stays in sight
// whenever there is more than is shown.
ScrollView {
    contentWidth: availableWidth
    clip: true
    ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn
                                                               : ScrollBar.AlwaysOff
}
