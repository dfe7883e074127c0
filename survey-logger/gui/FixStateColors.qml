import QtQuick

// The colours of the fix's state (fixWatch.state), in one place for the GPS indicator and
// the status line: green while good, amber while poor (HDOP above its limit or the fix
// older than its limit), red with no fix, in the colour scheme shown.
QtObject {
    id: colours

    readonly property color good: appPalette.good
    readonly property color poor: appPalette.statusWarning
    readonly property color lost: appPalette.bad

    function of(state) {
        return state === "good" ? colours.good : state === "poor" ? colours.poor : colours.lost
    }
}
