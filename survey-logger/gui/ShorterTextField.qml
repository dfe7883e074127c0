import QtQuick
import QtQuick.Controls.Basic

// A one-line field of the settings and network dialogs.
TinyTextField {
    fieldWidth: 100
}
