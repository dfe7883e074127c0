import QtQuick

// The moving map over an MBTiles file: the tile-package view reading the hub's MBTiles
// file, with the same vessel, track, observations and survey areas over it.
TilePackageMap {
    objectName: "mbtilesMap"
    readsMbtiles: true
}
