import QtQuick 2.12
import "../theme"
import "../../other/CorvaneConst.js" as PR

// One master-password entry: a label and a field that shows dots.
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
            clip: true
        }
    }
}
