import QtQuick

// The colours of the fix's state (fixWatch.state), in one place for the GPS indicator and
// the status line: green while good, amber while poor (HDOP above its limit or the fix
// older than its limit), red with no fix.
QtObject {
    id: colours

    readonly property color good: "#55ff55"
    readonly property color poor: "orange"
    readonly property color lost: "#ff5555"

    function of(state) {
        return state === "good" ? colours.good : state === "poor" ? colours.poor : colours.lost
    }
}
