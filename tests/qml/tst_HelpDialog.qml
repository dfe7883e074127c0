import QtQuick
import QtTest
import "qrc:/gui"

// The hot-keys help opens on request and only its Close button closes it.
Item {
    id: root
    width: 700
    height: 700

    HelpDialog {
        id: help
        helpTexts: ({ "help": "Keys A-Z type the species code.", "species": "Ctrl+1: NOFU" })
    }

    TestCase {
        name: "HelpDialog"
        when: windowShown

        function findClose(item) {
            if (item.objectName === "helpCloseButton")
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findClose(item.children[i])
                if (found)
                    return found
            }
            return null
        }

        function test_closeButtonClosesTheHelp() {
            help.open()
            tryCompare(help, "opened", true)
            mouseClick(root) // a click elsewhere leaves it open
            verify(help.visible)
            const close = findClose(help.footer)
            verify(close)
            mouseClick(close)
            tryCompare(help, "visible", false)
        }
    }
}
