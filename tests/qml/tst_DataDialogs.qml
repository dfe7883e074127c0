import QtQuick
import QtTest
import "qrc:/gui"

// The Data menu's dialogs over the real core: nothing happens without the check box,
// and the work runs when it is checked.
Item {
    id: root
    width: 900
    height: 700

    property var entries: []
    Connections {
        target: diagnosticLog
        function onEntryLogged(level, message) { root.entries.push(level + " " + message) }
    }

    ExportCsvDialog { id: exportDialog }
    ClearDataDialog { id: clearDialog }
    ImportCsvDialog { id: importDialog }
    ExportEsasDialog { id: esasDialog }
    ExportDwcaDialog { id: dwcaDialog }
    SignalSpy { id: fileRequests; target: importDialog; signalName: "fileRequested" }

    TestCase {
        name: "DataDialogs"
        when: windowShown

        function init() { root.entries = [] }

        function exported() {
            return root.entries.some(entry => entry.startsWith("DEBUG writing settings to: "))
        }

        // The sample campaign is shown; the export of an empty database is written and
        // told; a campaign without its ids is refused and said why.
        function test_esasExport() {
            esasDialog.open()
            tryCompare(esasDialog, "opened", true)
            const area = findChild(esasDialog.contentItem, "campaignArea")
            verify(area.text.indexOf("campaignId") >= 0)
            const button = findChild(esasDialog.contentItem, "esasExportButton")
            mouseClick(button)
            // The export runs beside the window: the button waits for it to end.
            verify(esasExchange.exporting)
            verify(!button.enabled)
            tryCompare(esasExchange, "exporting", false)
            verify(button.enabled)
            const result = findChild(esasDialog.contentItem, "esasResult")
            verify(result.text.startsWith("samples 0, positions 0, observations 0 -> "), result.text)
            verify(root.entries.some(entry => entry.startsWith("INFO ESAS file written: ")))
            area.text = '{"country": "US"}'
            esasExchange.exportEsas(area.text)
            compare(result.text, "the campaign file gives no dataRightsHolder")
            esasDialog.close()
        }

        // The first time the description is asked for and an incomplete one is refused;
        // once complete it is kept, the archive of the (empty) survey is written and told,
        // and the next time the dialog shows the kept description, folded away.
        function test_dwcaExport() {
            dwcaDialog.open()
            tryCompare(dwcaDialog, "opened", true)
            const describe = findChild(dwcaDialog.contentItem, "dwcaDescribe")
            verify(describe.checked)
            const button = findChild(dwcaDialog.contentItem, "dwcaExportButton")
            const result = findChild(dwcaDialog.contentItem, "dwcaResult")
            mouseClick(button)
            compare(result.text, "the data set description is incomplete: the title is empty")
            const fields = {dwcaTitle: "Seabirds <b>at</b> sea", dwcaContactName: "Kim",
                            dwcaContactEmail: "kim@example.org", dwcaCitation: "Kim (2026)"}
            for (const name in fields)
                findChild(dwcaDialog.contentItem, name).text = fields[name]
            findChild(dwcaDialog.contentItem, "dwcaAbstract").text = "Counts."
            findChild(dwcaDialog.contentItem, "dwcaLicense").currentIndex = 1
            mouseClick(button)
            verify(dwcaExchange.exporting)
            tryCompare(dwcaExchange, "exporting", false)
            verify(result.text.startsWith("cruises 0, samples 0, intervals 0, occurrences 0, "),
                   result.text)
            verify(root.entries.some(entry => entry.startsWith("INFO Darwin Core Archive written: ")))
            dwcaDialog.close()
            dwcaDialog.open()
            tryCompare(dwcaDialog, "opened", true)
            verify(!describe.checked)
            compare(findChild(dwcaDialog.contentItem, "dwcaTitle").text, "Seabirds <b>at</b> sea")
            compare(findChild(dwcaDialog.contentItem, "dwcaLicense").currentText, "CC0-1.0")
            compare(dwcaExchange.description.license, "CC0-1.0")
            dwcaDialog.close()
        }

        function test_exportWritesTheFiles() {
            exportDialog.open()
            exportDialog.accept()
            verify(exported())
            verify(root.entries.some(entry => entry.startsWith("DEBUG writing log to: ")))
        }

        function test_clearNeedsItsCheckBox() {
            clearDialog.open()
            clearDialog.accept()
            verify(!exported())

            clearDialog.open()
            clearDialog.confirmed = true
            clearDialog.reject()
            verify(!clearDialog.confirmed)
            verify(!exported())

            clearDialog.open()
            clearDialog.confirmed = true
            clearDialog.accept()
            verify(exported())
            compare(observationModel.count, 0)
            verify(!clearDialog.confirmed)
        }

        function test_importAsksForAFileOnlyWhenChecked() {
            importDialog.open()
            importDialog.accept()
            compare(fileRequests.count, 0)

            importDialog.open()
            importDialog.confirmed = true
            importDialog.accept()
            compare(fileRequests.count, 1)
            importDialog.picker.reject()
            verify(importDialog.confirmed) // stays checked after OK

            importDialog.open()
            verify(!importDialog.confirmed) // unchecked again on each opening
            importDialog.confirmed = true
            importDialog.reject()
            verify(!importDialog.confirmed)
        }
    }
}
