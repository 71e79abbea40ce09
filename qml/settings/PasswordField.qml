import QtQuick 2.12
import QtQuick.Controls 2.12
import TabEntry 1.0
import "../theme"
import "../components/fields/DroppedKey.js" as DroppedKey
import "../../other/CorvaneConst.js" as PR

// One master-password entry: a label and a field that shows dots. A key or
// paste past the length or refused by the validator is told over the field;
// a stop of the Tab chain, framed while it has the focus; reached by Tab, the
// field selects its text.
Item {
    id: entry

    property string label: ""
    property alias text: input.text
    property alias validator: input.validator
    readonly property alias input: input

    height: Theme.dpY(32)

    Text {
        id: caption
        width: parent.width * 0.45
        anchors.verticalCenter: parent.verticalCenter
        text: entry.label
        textFormat: Text.PlainText
        color: PR.const_OFFWHITE
        font.pixelSize: Theme.dpY(14)
    }

    Rectangle {
        anchors.left: caption.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        color: Theme.fieldColor
        radius: Theme.dpY(3)
        // The field with the focus is framed.
        border.color: Theme.highlight
        border.width: input.activeFocus ? Theme.dpY(2) : 0

        TextInput {
            id: input
            objectName: entry.objectName + "Input"
            anchors.fill: parent
            anchors.leftMargin: Theme.dpX(8)
            anchors.rightMargin: Theme.dpX(8)
            verticalAlignment: TextInput.AlignVCenter
            echoMode: TextInput.Password
            maximumLength: 16
            color: Theme.fieldEditingTextColor
            font.pixelSize: Theme.dpY(14)
            selectByMouse: true
            activeFocusOnTab: true
            clip: true
            Keys.onPressed: function(event) {
                DroppedKey.watch(input, event, event.matches(StandardKey.Paste), maximumLength,
                                 function(words) { input.ToolTip.show(words, 2500) })
            }
            TabEntry {
                item: input
                onEntered: input.selectAll()
            }
        }
    }
}
