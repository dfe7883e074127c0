import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts

// "Settings": configuration files, export folder, basemap, survey areas, buffers,
// track log, countdown, map track, markers and the GPS source. Pickers and the two
// choices take effect at once; the fields and check boxes are applied by OK, and
// dropped when the dialog is left any other way (Cancel, Escape). The edited values
// live in the core's settingsEditor.
Dialog {
    id: dialog
    objectName: "settingsDialog"
    title: "Settings"
    modal: true
    standardButtons: Dialog.Ok | Dialog.Cancel

    // The window's GPS receivers, which the source choice and the panels drive.
    property var serialPort: null
    property var network: null
    property alias tabBar: tabBar

    onAccepted: settingsEditor.apply()
    onRejected: settingsEditor.discardEdits()
    // Whatever way the dialog was last left without OK, it opens on the stored values.
    onAboutToShow: settingsEditor.discardEdits()

    // One picker for every file or folder: which one, and what it is for.
    property string pickerTarget: ""
    // nameFilters (optional) limits the files offered, as "Kind (*.suffix)".
    function pickFile(target, title, suffix, nameFilters) {
        dialog.pickerTarget = target
        filePicker.title = title
        filePicker.defaultSuffix = suffix
        filePicker.nameFilters = nameFilters === undefined ? [] : nameFilters
        filePicker.currentFolder = settingsEditor.startFolder(target)
        filePicker.open()
    }
    function pickFolder(target, title) {
        dialog.pickerTarget = target
        folderPicker.title = title
        folderPicker.currentFolder = settingsEditor.startFolder(target)
        folderPicker.open()
    }
    // The open picker was accepted with url.
    function acceptPicked(url) { settingsEditor.pick(dialog.pickerTarget, String(url)) }
    FileDialog {
        id: filePicker
        objectName: "settingsFilePicker"
        onAccepted: dialog.acceptPicked(selectedFile)
    }
    FolderDialog {
        id: folderPicker
        objectName: "settingsFolderPicker"
        onAccepted: dialog.acceptPicked(selectedFolder)
    }

    // The tabs stay in sight; each tab's rows scroll on their own.
    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        TabBar {
            id: tabBar
            objectName: "settingsTabs"
            Layout.fillWidth: true
            TabButton { text: "Files" }
            TabButton { text: "Buffers" }
            TabButton { text: "Miscellaneous" }
        }

        StackLayout {
            currentIndex: tabBar.currentIndex
            Layout.fillWidth: true
            Layout.fillHeight: true

            SettingsTabPage {
                id: filesTab
                objectName: "filesTab"
                SettingsFilesPage { dialog: dialog; width: filesTab.availableWidth }
            }
            SettingsTabPage {
                id: buffersTab
                objectName: "buffersTab"
                SettingsBuffersPage { width: buffersTab.availableWidth }
            }
            SettingsTabPage {
                id: miscellaneousTab
                objectName: "miscellaneousTab"
                SettingsMiscPage { dialog: dialog; width: miscellaneousTab.availableWidth }
            }
        }
    }
}
