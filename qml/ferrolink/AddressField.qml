import QtQuick 2.12

// One output's bus channel, 1..256. Shows the processor's value until the user
// types; only typed text is ever sent.
Rectangle {
    id: field

    // The processor's value; 0 is unassigned.
    property int reported: 0
    readonly property bool edited: input.edited
    readonly property alias input: input

    // Enter pressed, or the field lost the cursor.
    signal finished()

    // What to send: the typed number (empty or non-positive gives 1), or the
    // reported value when nothing was typed.
    function valueToSend() {
        if (!input.edited)
            return reported
        var v = parseInt(input.text, 10)
        return isNaN(v) || v <= 0 ? 1 : v
    }

    // Back to showing the processor's value.
    function reset() {
        input.edited = false
        input.text = Qt.binding(function() { return String(field.reported) })
    }

    color: "#5b5b5b"

    MouseArea {
        anchors.fill: parent
        onClicked: input.forceActiveFocus()
    }

    TextInput {
        id: input
        property bool edited: false
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        text: String(field.reported)
        color: activeFocus ? "#ffffff" : "#bbbbbb"
        font.pixelSize: 16
        maximumLength: 3
        horizontalAlignment: TextInput.AlignHCenter
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegExpValidator { regExp: /(([1-9])|([1-9][0-9])|(1[0-9][0-9])|(2[0-4][0-9])|(25[0-6]))/ }
        onTextEdited: edited = true
        onActiveFocusChanged: {
            if (!activeFocus)
                field.finished()
        }
        Keys.onReturnPressed: focus = false
        Keys.onEnterPressed: focus = false
    }
}
