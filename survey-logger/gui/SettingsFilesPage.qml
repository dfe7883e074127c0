import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The Files tab: configuration files, export folder, basemap and survey-area file.
ColumnLayout {
    id: page
    required property var dialog
    spacing: 6

    SettingsPathRow {
        objectName: "hotkeysRow"
        label: "Hotkeys File:"
        path: settingsEditor.shortcutsFile
        onChangeRequested: page.dialog.pickFile("HotkeysFile", "Select hotkeys file (hotkeys.json)", "json")
    }
    SettingsPathRow {
        label: "User Defined Values File:"
        path: settingsEditor.userListsFile
        onChangeRequested: page.dialog.pickFile("UserListsFile", "Select user defined values file (userLists.json)", "json")
    }
    SettingsPathRow {
        label: "Optional Fields Config File:"
        path: settingsEditor.optionalFieldsFile
        onChangeRequested: page.dialog.pickFile("OptionalFieldsFile", "Select optional fields file (optionalFields.json)", "json")
    }
    SettingsPathRow {
        label: "Help File:"
        path: settingsEditor.helpFieldsFile
        onChangeRequested: page.dialog.pickFile("HelpFieldsFile", "Select help file (helpFields.json)", "json")
    }
    SettingsPathRow {
        label: "Species Code Map File:"
        path: settingsEditor.speciesCodeMapFile
        onChangeRequested: page.dialog.pickFile("SpeciesCodeMapFile", "Select two to four-letter species code map file (speciesCodeMap.json)", "json")
    }
    SettingsPathRow {
        label: "Species Code Validation List:"
        path: settingsEditor.speciesValidationListFile
        onChangeRequested: page.dialog.pickFile("SpeciesValidationListFile", "Select species code validation file (speciesValidationList.json)", "json")
    }
    SettingsPathRow {
        label: "CSV file export directory:"
        path: settingsEditor.exportDir
        onChangeRequested: page.dialog.pickFolder("ExportFolder", "Select a directory to save CSV file exports")
    }

    RowLayout {
        spacing: 10
        ButtonGroup { id: basemapGroup }
        SettingsChoiceButton {
            objectName: "tilePackageChoice"
            text: "Tile Package"
            hint: "Use an ESRI tilepackage (*.tpk) as a basemap."
            ButtonGroup.group: basemapGroup
            checked: settingsEditor.basemap === "TilePackage"
            onClicked: settingsEditor.chooseBasemap("TilePackage")
        }
        SettingsChoiceButton {
            objectName: "tilesChoice"
            text: "Tiles"
            hint: "Use a folder containing OSM tiles for basemap."
            ButtonGroup.group: basemapGroup
            checked: settingsEditor.basemap === "Tiles"
            onClicked: settingsEditor.chooseBasemap("Tiles")
        }
        SettingsChoiceButton {
            objectName: "mbtilesChoice"
            text: "MBTiles"
            hint: "Use an MBTiles file (*.mbtiles) as a basemap."
            ButtonGroup.group: basemapGroup
            checked: settingsEditor.basemap === "MBTiles"
            onClicked: settingsEditor.chooseBasemap("MBTiles")
        }
        SettingsChoiceButton {
            objectName: "noMapChoice"
            text: "No Map"
            hint: "Don't use a map."
            ButtonGroup.group: basemapGroup
            checked: settingsEditor.basemap === "NoMap"
            onClicked: settingsEditor.chooseBasemap("NoMap")
        }
    }
    SettingsPathRow {
        objectName: "basemapRow"
        label: appSettings.useMBTiles ? "MBTiles File"
               : appSettings.useTPK ? "Tile Package" : "Tile Folder"
        path: appSettings.useMBTiles ? settingsEditor.mbtilesFile
              : appSettings.useTPK ? settingsEditor.tilePackageFile : settingsEditor.tileFolder
        changeEnabled: !appSettings.noMap
        onChangeRequested: {
            if (appSettings.useMBTiles)
                page.dialog.pickFile("MbtilesFile", "Select MBTiles basemap (*.mbtiles)", "mbtiles",
                                     ["MBTiles files (*.mbtiles)"])
            else if (appSettings.useTPK)
                page.dialog.pickFile("TilePackageFile", "Select map tile package (*.tpk)", "tpk")
            else
                page.dialog.pickFolder("TileFolder", "Select map tile folder")
        }
    }
    SettingsPathRow {
        objectName: "geoJsonRow"
        label: "GeoJSON File"
        path: settingsEditor.geoJsonFile
        onChangeRequested: page.dialog.pickFile("GeoJsonFile", "Select GeoJSON file (*.json)", "json")
    }
}
