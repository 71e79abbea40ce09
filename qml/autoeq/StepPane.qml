import QtQuick 2.12
import QtQuick.Controls 2.12
import "../theme"

// One step of the calibration wizard: its instruction, an optional note and
// busy indicator, optional content, and its buttons in one row.
Item {
    id: pane
    property string text: ""
    property string note: ""
    property bool busy: false
    property alias extra: extraLoader.sourceComponent
    default property alias buttons: buttonRow.data

    Column {
        anchors.fill: parent
        spacing: Theme.dpY(14)

        Text {
            objectName: "stepText"
            width: parent.width
            // A word joiner keeps an arrow "->" on one line.
            text: pane.text.replace(/->/g, "-\u2060>")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: "white"
            font.pixelSize: Theme.dpY(16)
        }
        Text {
            objectName: "stepNote"
            width: parent.width
            visible: pane.note !== ""
            text: pane.note
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: "#c8c8c8"
            font.pixelSize: Theme.dpY(14)
        }
        BusyIndicator {
            objectName: "stepBusy"
            visible: pane.busy
            running: pane.busy
        }
        Loader {
            id: extraLoader
        }
        Row {
            id: buttonRow
            spacing: Theme.dpX(16)
        }
    }
}
