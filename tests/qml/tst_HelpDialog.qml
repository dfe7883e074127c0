import QtQuick
import QtTest
import "qrc:/gui"

// The hot-keys help over the real core with the sample configuration: the hotkeys in
// plain words, one line each; Escape or Close closes it, a click elsewhere does not.
Item {
    id: root
    width: 700
    height: 700

    HelpDialog { id: help }

    TestCase {
        name: "HelpDialog"
        when: windowShown

        function findNamed(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function cleanup() {
            if (help.visible)
                help.close()
            tryCompare(help, "visible", false)
        }

        function test_hotkeysInPlainWords() {
            help.open()
            tryCompare(help, "opened", true)
            const lines = findNamed(help.contentItem, "helpText").text.split("\n")
            for (const line of ["Letter keys: type the species code",
                                "Digit keys: type the count",
                                "Return: store the observation",
                                "Ctrl+1: species NOFU",
                                "F1: primary behaviour Flying",
                                "F9: distance bin OFF-TX",
                                "Ctrl+I: toggle inshore/offshore",
                                "Ctrl+O: go to the port observer field"])
                verify(lines.indexOf(line) >= 0, line)
            // Neither the file's action names nor its JSON show.
            for (const raw of ["obsSideIOToggle", "species:", "{", "\"A\""])
                verify(lines.every(line => line.indexOf(raw) < 0), raw)
        }

        function test_escapeClosesTheHelp() {
            help.open()
            tryCompare(help, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(help, "visible", false)
        }

        function test_closeButtonClosesTheHelp() {
            help.open()
            tryCompare(help, "opened", true)
            mouseClick(root) // a click elsewhere leaves it open
            verify(help.visible)
            const close = findNamed(help.footer, "helpCloseButton")
            verify(close)
            mouseClick(close)
            tryCompare(help, "visible", false)
        }
    }
}
