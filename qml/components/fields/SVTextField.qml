import QtQuick 2.12

// A text field showing one value of the processor. While the user edits, the
// typed text stays whatever the value does. Enter or leaving the field sends
// the text once, and only when the user changed it; an empty field sends
// emptyValue (or, when that is empty, goes back); text the validator refuses
// and Escape go back to the processor's value.
TextInput {
    id: field

    // The processor's value as the field shows it.
    property string value: ""
    // Sent for an empty field; "" shows the processor's value again instead.
    property string emptyValue: ""
    // Sent as well when the text equals the processor's value.
    property bool sendUnchanged: false
    // Optional function(text) for text the validator refuses: what to send
    // instead, or "" to go back.
    property var correct: null
    // Optional function(text): whether text the validator passes may be sent
    // (a range the validator cannot tell while typing). Refused text is
    // treated as the validator's refusals are.
    property var accepts: null
    readonly property bool sendable: acceptableInput && (!accepts || accepts(text))
    // Optional SV binding written on commit, with writeAspect.
    property QtObject binding: null
    property string writeAspect: ""
    // The user typed since the field was last in step with the processor
    // (text set otherwise and differing from the value counts as an edit too).
    property bool edited: false

    // Emitted once per edit with the text to send (also when binding writes it).
    signal committed(string text)

    function revert() {
        edited = false
        text = value
    }

    function send(t) {
        edited = false
        if (binding)
            binding.write(t, writeAspect)
        committed(t)
    }

    function finish() {
        if (!edited && text === value) {
            text = value
            return
        }
        if (text === "") {
            if (emptyValue !== "")
                send(emptyValue)
            else
                revert()
        } else if (!sendable) {
            var corrected = correct ? correct(text) : ""
            if (corrected !== "")
                send(corrected)
            else
                revert()
        } else if (text !== value || sendUnchanged) {
            send(text)
        } else {
            edited = false
        }
    }

    onValueChanged: {
        if (!activeFocus || !edited)
            text = value
    }
    Component.onCompleted: text = value
    onTextEdited: edited = true
    onActiveFocusChanged: {
        if (!activeFocus)
            finish()
    }

    selectByMouse: true
    clip: true
    color: activeFocus ? "#ffffff" : "#bbbbbb"
    verticalAlignment: TextInput.AlignVCenter

    Keys.onReturnPressed: if (sendable || text === "") focus = false
    Keys.onEnterPressed: if (sendable || text === "") focus = false
    Keys.onEscapePressed: {
        revert()
        focus = false
    }
}
