import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtMultimedia
import PelagrinWidgetLibrary 1.0
import SerialPortManager 1.0
import UdpTcpHandler 1.0
import PelagrinPrepHandler 1.0

// The main window: observation and survey forms on the left, the map in the
// centre, the recent observations on the right, tool bar above, read-outs below.
// Its state and logic live in the core objects it binds to.
ApplicationWindow {
    id: mainWindow

    readonly property string version: "3.0.0"
    property int fontSize: 10
    readonly property int lpad: 10
    readonly property int leftColWidth: fontSize * 40
    readonly property int fieldLabelWidth: fontSize * 9 + 1
    readonly property var helpFieldsJson: entryConfiguration.helpFieldsJson
    readonly property var optionalFieldsJson: entryConfiguration.optionalFieldsJson
    // A text-entry control has the keyboard: the hotkeys are off.
    readonly property bool textInputFocused: activeFocusItem !== null
                                             && (activeFocusItem instanceof TextInput
                                                 || activeFocusItem instanceof TextEdit)

    property alias userFields: userFields
    property alias surveyFields: surveyFields
    property alias helpDialog: helpDialog
    property alias serialPort: serialPort
    property alias udpTcpBind: udpTcpBind

    title: "Pelagrin " + version
    width: appSettings.width
    height: appSettings.height
    visible: true
    onWidthChanged: appSettings.width = width
    onHeightChanged: appSettings.height = height

    // The controls' own colours (dialogs, menus, pop-ups, fields) from the palette; the
    // style's own by day.
    palette.window: appPalette.controlsWindow
    palette.windowText: appPalette.controlsWindowText
    palette.base: appPalette.controlsBase
    palette.alternateBase: appPalette.controlsAlternateBase
    palette.text: appPalette.controlsText
    palette.button: appPalette.controlsButton
    palette.buttonText: appPalette.controlsButtonText
    palette.brightText: appPalette.controlsBrightText
    palette.light: appPalette.controlsLight
    palette.midlight: appPalette.controlsMidlight
    palette.mid: appPalette.controlsMid
    palette.dark: appPalette.controlsDark
    palette.shadow: appPalette.controlsShadow
    palette.highlight: appPalette.controlsHighlight
    palette.highlightedText: appPalette.controlsHighlightedText
    palette.toolTipBase: appPalette.controlsToolTipBase
    palette.toolTipText: appPalette.controlsToolTipText
    palette.placeholderText: appPalette.controlsPlaceholderText
    palette.link: appPalette.controlsLink

    // Leaving while an observation is keyed and not stored asks first; otherwise the
    // program ends at once.
    property bool exitConfirmed: false
    function requestExit() {
        if (!exitConfirmed && observationLifecycle.hasUnstoredObservation())
            exitConfirmDialog.open()
        else
            Qt.quit()
    }
    onClosing: close => {
        if (!exitConfirmed && observationLifecycle.hasUnstoredObservation()) {
            close.accepted = false
            exitConfirmDialog.open()
        }
    }

    SerialPortManager { id: serialPort }
    UdpTcpHandler { id: udpTcpBind }
    PelagrinPrepHandler { id: pelagrinPrep }

    // One shortcut per key of the hotkey file. While an edit dialog is open, the keys
    // go to the dialog.
    Instantiator {
        model: entryConfiguration.shortcutKeys
        delegate: Shortcut {
            required property string modelData
            sequence: modelData
            enabled: !mainWindow.textInputFocused && !entrySession.isEditing
            context: Qt.ApplicationShortcut
            onActivated: hotkeyEngine.processKey(modelData)
        }
    }

    // F9 steps the colour scheme: Day, Dusk, Night, Dusk, Day. A fixed key, not one of
    // the hotkey file's; where the hotkey file gives F9 a meaning of its own, keying
    // keeps it (the tool-bar button still steps the scheme).
    Shortcut {
        objectName: "paletteShortcut"
        sequence: "F9"
        context: Qt.ApplicationShortcut
        enabled: !entryConfiguration.shortcutKeys.some(key => key.toUpperCase() === "F9")
        onActivated: paletteSwitch.step()
    }

    Connections {
        target: hotkeyEngine
        function onHotkeyModeRequested() { mainWindow.contentItem.forceActiveFocus() }
        function onFocusRequested(field) {
            const target = userFields[field] !== undefined ? userFields[field] : surveyFields[field]
            if (target)
                target.forceActiveFocus()
        }
    }

    Connections {
        target: entryConfiguration
        function onHotkeysMissing() { invalidShortcutsDialog.open() }
    }

    // The source is given when the sound is first due, so that a missing file is
    // reported when the countdown ends, not at start.
    MediaPlayer {
        id: timerSound
        audioOutput: AudioOutput { volume: 1.0 }
        onErrorOccurred: (error, errorString) =>
            countdown.reportSoundError(String(source), errorString, error)
    }

    Connections {
        target: countdown
        function onPlayRequested() {
            timerSound.source = appSettings.timerSoundFilename
            timerSound.stop()
            timerSound.play()
        }
    }

    header: MainToolBar {
        id: toolBar
        onSettingsRequested: settingsDialog.open()
        onHelpRequested: helpDialog.open()
        onResetSerialPortRequested: acquisition.resetSerialPort(serialPort)
        onExportRequested: exportCsvDialog.open()
        onImportRequested: importCsvDialog.open()
        onEsasExportRequested: exportEsasDialog.open()
        onDwcaExportRequested: exportDwcaDialog.open()
        onGisExportRequested: exportGisDialog.open()
        onDistanceExportRequested: exportDistanceDialog.open()
        onArchivePushRequested: pushArchiveDialog.open()
        onDayReportRequested: date => dayReportDialog.openFor(date)
        onClearDataRequested: clearDataDialog.open()
        onDownloadTilesRequested: pelagrinPrep.launchPelagrinPrep()
        onEditDataRequested: date => mainWindow.chooseRecords(date)
        onExitRequested: mainWindow.requestExit()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.preferredWidth: mainWindow.leftColWidth
            Layout.fillHeight: true
            color: appPalette.formBackground

            ScrollView {
                anchors.fill: parent
                contentWidth: availableWidth
                ScrollBar.vertical.interactive: false
                ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                Column {
                    width: parent.width
                    spacing: mainWindow.fontSize
                    UserFields {
                        id: userFields
                        objectName: "mainUserFields"
                        form: userFieldsForm
                        fontSize: mainWindow.fontSize
                        lpad: mainWindow.lpad
                        labelWidth: mainWindow.fieldLabelWidth
                        width: parent.width
                    }
                    SurveyFields {
                        id: surveyFields
                        objectName: "mainSurveyFields"
                        form: surveyFieldsForm
                        fontSize: mainWindow.fontSize
                        lpad: mainWindow.lpad
                        labelWidth: mainWindow.fieldLabelWidth
                        width: parent.width
                    }
                }
            }
        }

        MapHolder {
            id: mapHolder
            objectName: "mapHolder"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !appSettings.noMap
            useTPK: appSettings.useTPK
            useMBTiles: appSettings.useMBTiles
            viewSource: appSettings.useMBTiles ? "MbtilesMap.qml"
                        : appSettings.useTPK ? "TilePackageMap.qml" : "CustomMap.qml"
        }

        RecentObservations {
            onObservationOpened: index => editDataDialog.openItem(observationModel.get(index))
            Layout.preferredWidth: 325
            Layout.fillHeight: true
        }
    }

    footer: StatusFooter { lpad: mainWindow.lpad }

    HelpDialog {
        id: helpDialog
        objectName: "helpDialog"
        x: (mainWindow.width - width) / 2
        y: 40
    }

    SettingsDialog {
        id: settingsDialog
        serialPort: serialPort
        network: udpTcpBind
        width: Math.max(300, Math.min(700, mainWindow.contentItem.width - 40))
        height: Math.max(300, Math.min(700, mainWindow.contentItem.height - 40))
        anchors.centerIn: parent
    }

    ExportCsvDialog {
        id: exportCsvDialog
        anchors.centerIn: parent
    }
    ExportEsasDialog {
        id: exportEsasDialog
        anchors.centerIn: parent
    }
    ExportGisDialog {
        id: exportGisDialog
        anchors.centerIn: parent
    }
    ExportDistanceDialog {
        id: exportDistanceDialog
        anchors.centerIn: parent
    }
    ExportDwcaDialog {
        id: exportDwcaDialog
        anchors.centerIn: parent
    }
    PushArchiveDialog {
        id: pushArchiveDialog
        anchors.centerIn: parent
    }
    DayReportDialog {
        id: dayReportDialog
        anchors.centerIn: parent
    }
    ImportCsvDialog {
        id: importCsvDialog
        anchors.centerIn: parent
        onImportChosen: path => importInProgressDialog.start(path)
    }
    ImportInProgressDialog {
        id: importInProgressDialog
        anchors.centerIn: parent
    }
    ClearDataDialog {
        id: clearDataDialog
        anchors.centerIn: parent
    }
    Connections {
        target: dataExchange
        function onChooseRecordsRequested() { mainWindow.chooseRecords(toolBar.editDataInput.currentText) }
    }

    // Fills the review grid with the rows of date and opens the record chooser.
    function chooseRecords(date) {
        gridDataModel.getAllData(date)
        gridDataDialog.open()
    }

    GridDataDialog {
        id: gridDataDialog
        anchors.centerIn: parent
        onRowsChosen: editMultipleDataDialog.open()
    }
    EditDataDialog {
        id: editDataDialog
        width: mainWindow.leftColWidth
        height: Math.min(mainWindow.height - 20, mainWindow.fontSize * 75)
        anchors.centerIn: parent
        fontSize: mainWindow.fontSize
    }
    EditMultipleDataDialog {
        id: editMultipleDataDialog
        width: mainWindow.leftColWidth
        height: Math.min(mainWindow.height - 20, mainWindow.fontSize * 75)
        anchors.centerIn: parent
        fontSize: mainWindow.fontSize
    }

    ExitConfirmDialog {
        id: exitConfirmDialog
        anchors.centerIn: parent
        onExitConfirmed: {
            mainWindow.exitConfirmed = true
            Qt.quit()
        }
    }

    Dialog {
        id: invalidShortcutsDialog
        objectName: "invalidShortcutsDialog"
        title: "Invalid Shortcuts"
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok
        Label { text: "Missing or Invalid Shortcuts File!" }
    }

    StartupModeChooser {
        id: modeChooser
        transientParent: mainWindow
        x: mainWindow.x + (mainWindow.width - width) / 2
        y: mainWindow.y + (mainWindow.height - height) / 2
        onAcquisitionChosen: acquisition.startAcquisition(serialPort, udpTcpBind)
        onEditChosen: {
            acquisition.startEditMode()
            mainWindow.chooseRecords(toolBar.editDataInput.currentText)
        }
    }

    Component.onCompleted: {
        serialPortPanel.manager = serialPort
        networkPanel.handler = udpTcpBind
        appCore.runStartupWork()
        mapHolder.loader.active = true
        Qt.callLater(modeChooser.show) // once the main window is up, above it
    }
}
