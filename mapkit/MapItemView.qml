import QtQuick

// One delegate per model row, placed on the map that holds this view (delegates are
// map items: MapQuickItem, MapCircle, ...). Rows added or removed add or remove their
// delegates (the Instantiator owns and deletes them).
Instantiator {
    id: view

    // The map the delegates are shown on.
    required property Item map

    onObjectAdded: (index, object) => object.parent = view.map
}
