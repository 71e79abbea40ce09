import QtQuick 2.12
import QtQuick.Controls 2.12
import OutsidePress 1.0
import "../../theme"

// A text field showing one value of the processor. While the user edits, the
// typed text stays whatever the value does. The edit ends the same way on
// Enter, Tab, leaving the field and a press anywhere outside it: the text is
// sent once when the user changed it and it may be sent; otherwise the field
// shows the processor's value again. Escape only goes back.
TextInput {
    id: field

    // The processor's value as the field shows it.
    property string value: ""
    // Sent for an empty field; "" shows the processor's value again instead.
    property string emptyValue: ""
    // Sent as well when the text equals the processor's value.
    property bool sendUnchanged: false
    // The limits of a number field (NaN: none). A number beyond one is
    // replaced by that limit.
    property real minimum: NaN
    property real maximum: NaN
    // Compare as numbers ("7" is "7.0").
    property bool numeric: isFinite(minimum) || isFinite(maximum)
    // Optional function(text) for text the validator refuses: what to send
    // instead, or "" to go back.
    property var correct: null
    // Optional function(text): whether text the validator passes may be sent
    // (a range the validator cannot tell while typing). Refused text is
    // treated as the validator's refusals are.
    property var accepts: null
    readonly property bool sendable: acceptableInput && (!accepts || accepts(text))
    // Shown for a moment when the typed text is refused.
    property string hint: isFinite(minimum) && isFinite(maximum)
                          ? "Allowed: " + minimum + " to " + maximum : ""
    // Items that belong to the edit: a press on them does not end it.
    property var keepWith: []
    // Where the hint floats.
    property Item popupHost: Overlay.overlay
    // Optional SV binding written on commit, with writeAspect.
    property QtObject binding: null
    property string writeAspect: ""
    // The user typed since the field was last in step with the processor
    // (text set otherwise and differing from the value counts as an edit too).
    property bool edited: false
    // The hint is on show.
    property bool hintShown: false

    // Emitted once per edit with the text to send (also when binding writes it).
    signal committed(string text)
    // Emitted when an edit ends with text that could not be sent.
    signal refused(string text)

    function revert() {
        edited = false
        text = value
    }

    function send(t) {
        edited = false
        // The sent text stays until the processor's value follows.
        text = t
        if (binding)
            binding.write(t, writeAspect)
        committed(t)
    }

    function same(a, b) {
        if (a === b)
            return true
        return numeric && a !== "" && b !== "" && !isNaN(Number(a)) && Number(a) === Number(b)
    }

    // What an edit ending with text t sends: "" when nothing may be sent.
    function resolve(t) {
        if (t === "")
            return emptyValue
        var n = Number(t)
        if (t.trim() !== "" && !isNaN(n)) {
            if (isFinite(minimum) && n < minimum)
                return String(minimum)
            if (isFinite(maximum) && n > maximum)
                return String(maximum)
        }
        if (sendable)
            return t
        return correct ? correct(t) : ""
    }

    function finish() {
        if (!edited && text === value) {
            text = value
            return
        }
        var typed = text
        var t = resolve(typed)
        if (t === "") {
            revert()
            if (typed !== "") {
                showHint()
                refused(typed)
            }
        } else if (!same(t, value) || sendUnchanged) {
            send(t)
        } else {
            revert()
        }
    }

    // Ends the edit by dropping the focus (leaving runs finish()).
    function end() {
        if (activeFocus)
            focus = false
        else if (edited)
            finish()
    }

    // Ends the edit and moves to the next (or previous) item that takes Tab.
    function moveOn(forward) {
        var next = nextItemInFocusChain(forward)
        if (next && next !== field)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        if (activeFocus)
            focus = false
    }

    function showHint() {
        if (hint === "" || !popupHost)
            return
        hintShown = false
        var p = field.mapToItem(popupHost, 0, field.height)
        hintBox.x = Math.max(0, Math.min(p.x, popupHost.width - hintBox.width))
        hintBox.y = p.y + hintBox.height > popupHost.height ? p.y - field.height - hintBox.height : p.y
        hintShown = true
        hintTimer.restart()
    }

    onValueChanged: {
        if (!activeFocus || !edited)
            text = value
    }
    Component.onCompleted: text = value
    onTextEdited: {
        edited = true
        hintShown = false
    }
    onActiveFocusChanged: {
        if (!activeFocus)
            finish()
    }

    selectByMouse: true
    activeFocusOnTab: true
    clip: true
    color: activeFocus ? "#ffffff" : "#bbbbbb"
    verticalAlignment: TextInput.AlignVCenter

    Keys.onReturnPressed: end()
    Keys.onEnterPressed: end()
    Keys.onTabPressed: moveOn(true)
    Keys.onBacktabPressed: moveOn(false)
    Keys.onEscapePressed: {
        revert()
        focus = false
    }

    OutsidePress {
        active: field.activeFocus
        items: [field].concat(field.keepWith)
        onPressed: field.end()
    }

    Timer {
        id: hintTimer
        objectName: "hintTimer"
        interval: 2500
        onTriggered: field.hintShown = false
    }

    // Why the text was refused, for a moment.
    Rectangle {
        id: hintBox
        objectName: field.objectName + "Hint"
        parent: field.hintShown ? field.popupHost : field
        visible: field.hintShown
        z: 1000
        width: hintText.implicitWidth + Theme.dpX(12)
        height: hintText.implicitHeight + Theme.dpY(8)
        radius: Theme.dpY(3)
        color: "#fff3c4"
        border.color: "#b08a00"
        Text {
            id: hintText
            objectName: field.objectName + "HintText"
            anchors.centerIn: parent
            text: field.hint
            textFormat: Text.PlainText
            color: "#202020"
            font.pixelSize: Theme.dpY(12)
        }
    }
}
