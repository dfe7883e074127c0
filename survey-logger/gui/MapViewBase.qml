import QtQuick

// The operations every map view offers to the main window and to the requests of
// the core: drawing and removing observations, the track, zoom and recenter. The
// tile-cache and tile-package views derive from this type and override what they
// draw; an operation a view does not override does nothing. The map holder loads
// only views of this type and calls these operations without probing for them.
Item {
    // Draws one observation; timestamp is "date time" and identifies its markers.
    function displayObservation(tripId, longitude, latitude, species, count, timestamp) {}
    // Removes the markers of every observation with that timestamp.
    function deleteObservation(timestamp) {}
    // Removes every drawn observation and the track.
    function deleteGraphics() {}
    // Replaces the drawn track with these [longitude, latitude] pairs, newest first.
    function updateMapTrack(coordinates) {}
    // Removes the drawn track; the stored track points stay.
    function clearTrack() {}
    function zoomIn() {}
    function zoomOut() {}
    // Centres the map on the vessel again.
    function recenter() {}
}
