import QtQuick 2.12
import "../components/fields"

// One output's bus channel, 1..256. Shows the processor's value until the user
// types; only typed text is ever sent, and empty text gives 1.
Rectangle {
    id: field

    // The processor's value; 0 is unassigned.
    property int reported: 0
    // The channel typed in this edit; 0 while nothing was typed.
    property int typed: 0
    readonly property bool edited: typed > 0
    readonly property alias input: input

    // An edit ended with a channel to send.
    signal finished()

    // What to send: the typed channel, or the reported one when nothing was typed.
    function valueToSend() {
        return typed > 0 ? typed : reported
    }

    // Back to showing the processor's value.
    function reset() {
        typed = 0
        input.revert()
    }

    color: "#5b5b5b"

    MouseArea {
        anchors.fill: parent
        onClicked: input.forceActiveFocus()
    }

    SVTextField {
        id: input
        objectName: field.objectName + "Input"
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        value: String(field.reported)
        emptyValue: "1"
        minimum: 1
        maximum: 256
        keepWith: [field]
        font.pixelSize: 16
        horizontalAlignment: TextInput.AlignHCenter
        inputMethodHints: Qt.ImhDigitsOnly
        decimals: 0
        onCommitted: {
            field.typed = parseInt(text, 10)
            field.finished()
        }
    }
}
