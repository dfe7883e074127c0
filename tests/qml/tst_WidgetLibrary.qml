import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import QtTest
import PelagrinWidgetLibrary 1.0

Item {
    id: root
    width: 600
    height: 300

    property string triggered: ""

    Row {
        PelagrinToolButton {
            id: toolButton
            text: "Settings"
            PelagrinTooltip { id: fixedTip; text: "Open the settings"; delay: 0 }
        }
        PelagrinMenuButton {
            id: menuButton
            text: "Data"
            Action { text: "Edit Data"; onTriggered: root.triggered = text }
            Action { text: "export CSV"; onTriggered: root.triggered = text }
            PelagrinTooltip { id: menuTip; text: "Data menu" }
            Action { text: "Import Data"; onTriggered: root.triggered = text }
        }
        PelagrinToolButton {
            id: helpButton
            text: "?"
            PelagrinTooltip { id: fieldTip; field: "help" }
        }
    }

    // A window with help texts, as the main window has them once loaded.
    Window {
        id: helpWindow
        property var helpFieldsJson: ({ "species": "Four-letter species code", "help": "Show the hot keys" })
        width: 200
        height: 60
        visible: true
        Row {
            PelagrinToolButton {
                text: "Species"
                PelagrinTooltip { id: speciesTip; field: "species" }
            }
            PelagrinToolButton {
                text: "Beaufort"
                PelagrinTooltip { id: missingTip; field: "beaufort" }
            }
        }
    }

    TestCase {
        name: "WidgetLibrary"
        when: windowShown

        function test_toolButtonLabelIs14Pixels() {
            compare(toolButton.font.pixelSize, 14)
        }

        function test_menuShowsItsActionsInDeclarationOrder() {
            compare(menuButton.menu.count, 3)
            compare(menuButton.menu.itemAt(0).text, "Edit Data")
            compare(menuButton.menu.itemAt(1).text, "export CSV")
            compare(menuButton.menu.itemAt(2).text, "Import Data")
            compare(menuTip.parent, menuButton)

            mouseClick(menuButton)
            tryCompare(menuButton.menu, "opened", true)
            const item = menuButton.menu.itemAt(1)
            tryVerify(() => item.y > 0) // the menu has laid out its entries
            mouseClick(item)
            compare(root.triggered, "export CSV")
            tryCompare(menuButton.menu, "opened", false)
        }

        function test_tooltipTexts() {
            compare(fixedTip.text, "Open the settings")
            // A field's text is the help text of its key in its window's help texts.
            compare(speciesTip.text, "Four-letter species code")
            compare(missingTip.text, "") // a key without a help text
            compare(fieldTip.text, "") // a window without help texts
        }

        function test_tooltipShowsWhileHovered() {
            compare(fixedTip.shown, false)
            mouseMove(toolButton, toolButton.width / 2, toolButton.height / 2)
            tryCompare(fixedTip, "shown", true)
            mouseMove(root, root.width - 1, root.height - 1)
            tryCompare(fixedTip, "shown", false)
        }
    }
}
