import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Window 2.12
import OutsidePress 1.0
import TabEntry 1.0
import HintPlace 1.0
import "../../theme"
import "NumberText.js" as NumberText
import "DroppedKey.js" as DroppedKey
import "../escape"

// A text field showing one value of the processor. While the user edits, the
// typed text stays whatever the value does. The edit ends the same way on
// Enter, Tab, leaving the field and a press anywhere outside it: the text is
// sent once when the user changed it and it may be sent; otherwise the field
// shows the processor's value again. Escape only goes back, before any
// Escape shortcut around the field (a menu's, a dialog's) acts. A sent text
// the processor's value does not follow gives way to that value after a
// moment. While the field has the focus, what arrives never touches the
// text, the selection or the cursor. A number field reads "," as the point
// and sends the number normalised and rounded to its decimals; every other
// key is kept as typed up to numberLength characters (a key or paste past
// them is told), so text that is no number stays so and is never sent. The
// hint under the field goes when the field loses the focus; a number cut to
// a limit is told then, clear of the field the focus went to. A modal box
// shown over the field (a dialog) takes every key before it, and the hint
// lies under such a box.
// Reached by Tab or Backtab, the field selects its text for typing over.
TextInput {
    id: field

    // The processor's value as the field shows it.
    property string value: ""
    // Sent for an empty field; "" shows the processor's value again instead.
    property string emptyValue: ""
    // Sent as well when the text equals the processor's value.
    property bool sendUnchanged: false
    // The limits of a number field (NaN: none). A number beyond one is
    // replaced by that limit, or refused without clampToLimits.
    property real minimum: NaN
    property real maximum: NaN
    property bool clampToLimits: true
    // Digits a number is sent with after the point (0: whole numbers); more
    // typed are rounded.
    property int decimals: 1
    // A number field: compared as numbers ("7" is "7.0") and sent only as a
    // number, whatever its range.
    property bool numeric: isFinite(minimum) || isFinite(maximum)
    // A number is a sign where the minimum allows one ("+" anywhere), digits,
    // and a point ("." or ",") where there are decimals, with spaces around.
    // The range is the commit's business. Every key is kept as typed: a key
    // that breaks the shape makes the text no number (the hint names it while
    // it is), never joins the digits around it into another number.
    readonly property bool signed: !(isFinite(minimum) && minimum >= 0)
    // The length of a number field's text, whatever its page gives: room for
    // any number with spaces, sign and leading zeros, and a long paste costs
    // what a key does. A key or the part of a paste past it is refused, and
    // told.
    readonly property int numberLength: 32
    // Optional function(text) for text that may not be sent as it is (the
    // validator's or accepts' refusal): what to send instead, or "" to go back.
    property var correct: null
    // Optional function(text): whether text of the right shape may be sent
    // (a range that cannot be told while typing). Refused text is treated as
    // text of the wrong shape is.
    property var accepts: null
    readonly property bool sendable: acceptableInput && (!accepts || accepts(text))
    // The range, shown for a moment when the processor did not take a sent
    // value; with what becomes of the number while the typed number is past a
    // limit more keys cannot undo or Enter kept a number the field refuses,
    // and once an edit ends with a number cut to a limit.
    property string hint: isFinite(minimum) && isFinite(maximum)
                          ? "Allowed: " + minimum + " to " + maximum : ""
    // What a number field takes, shown after what it does not while its
    // text is no number.
    property string keyHint: (decimals > 0 ? "Numbers only" : "Whole numbers only")
                             + (isFinite(minimum) && isFinite(maximum) ? ": " + minimum + " to " + maximum : "")
                             + (decimals > 0 ? ", " + decimals + (decimals > 1 ? " decimals" : " decimal") : "")
    // Items that belong to the edit: a press on them does not end it.
    property var keepWith: []
    // Items the focus opens with the field (a slider over the page). A press
    // on one belongs to the edit once the person has pressed in the field;
    // before that (the field reached by Tab) it may be aimed at a field the
    // pop-up now covers: it ends the edit and does nothing else, as a menu's
    // first press outside does.
    property var popups: []
    // The person pressed in the field during this edit.
    property bool pressedIn: false
    // Where the hint floats.
    property Item popupHost: Overlay.overlay
    // Optional SV binding written on commit, with writeAspect.
    property QtObject binding: null
    property string writeAspect: ""
    // The text changed, by typing or from outside, since the field was last
    // in step with the processor.
    property bool edited: false
    // The field itself sets its text (that is no edit).
    property bool settingText: false
    // How long a sent text waits for the processor's value to follow.
    property int followInterval: 2000
    // The hint is on show, with these words; held while the text is past a
    // limit for good.
    property bool hintShown: false
    property string hintWords: hint
    property bool hintHeld: false
    // The hint tells a cut after the edit: it shows also once the field is
    // hidden (the menu it was in closed with the edit), by where it was.
    property bool hintTold: false
    // The item that had the focus when the hint showed: the hint goes once
    // another takes it.
    property Item hintFocus: null
    // The hint is in two lines (its one line would cover a control).
    property bool hintNarrow: false

    // Emitted once per edit with the text to send (also when binding writes it).
    signal committed(string text)
    // Emitted when an edit ends with text that could not be sent.
    signal refused(string text)

    // Shows t as the field's own text.
    function show(t) {
        settingText = true
        text = t
        settingText = false
        edited = false
    }

    function revert() {
        followTimer.stop()
        show(value)
    }

    function send(t) {
        // The sent text stays until the processor's value follows, or the
        // follow timer gives up on it.
        show(t)
        followTimer.restart()
        if (binding)
            binding.write(t, writeAspect)
        committed(t)
    }

    function same(a, b) {
        if (a === b)
            return true
        if (!numeric || a === "" || b === "")
            return false
        var x = NumberText.toNumber(a)
        return !isNaN(x) && x === NumberText.toNumber(b)
    }

    // Whether t is no number of the field's shape, whatever more is typed
    // ("2,5" in a whole-number field, "1.2.3", "2;5", "1w5").
    function noNumber(t) {
        return numeric && !NumberText.typable(t, signed, decimals)
    }

    // The hint for the edit's text t of a number field, "" when none is due:
    // what no number takes, or what becomes of a number past a limit (done:
    // the edit is over).
    function wordsFor(t, done) {
        if (noNumber(t))
            return NumberText.notTaken(t, signed, decimals) + " is not taken. " + keyHint
        var n = NumberText.normalise(t, decimals)
        if (n === "")
            return "\u201c" + t.trim() + "\u201d is no number. " + keyHint
        var side = beyond(n)
        if (side === 0)
            return ""
        var range = hint !== "" ? hint + " \u2014 " : ""
        if (!clampToLimits)
            return range + n + " is not sent"
        return range + n + (done ? " was set to " : " is set to ") + (side < 0 ? minimum : maximum)
    }

    // -1 when t is a number below the minimum, 1 above the maximum, else 0.
    function beyond(t) {
        var n = NumberText.toNumber(numeric ? NumberText.normalise(t, decimals) : t)
        if (isNaN(n))
            return 0
        if (isFinite(minimum) && n < minimum)
            return -1
        if (isFinite(maximum) && n > maximum)
            return 1
        return 0
    }

    // Whether t is past a limit that more keys cannot undo: digits added to
    // a number move it away from zero ("1" may still become "100").
    function pastForGood(t) {
        var side = beyond(t)
        var negative = /^[ \t\u00a0]*[-\u2212]/.test(t)
        return (side > 0 && !negative) || (side < 0 && negative)
    }

    // What an edit ending with text t sends: "" when nothing may be sent.
    function resolve(t) {
        if (t === "")
            return emptyValue
        if (numeric) {
            if (noNumber(t))
                return ""
            // "2,5" is 2.5, "05" is 5, "5." is 5; more decimals are rounded.
            var n = NumberText.normalise(t, decimals)
            var side = beyond(n)
            if (side !== 0)
                return clampToLimits ? String(side < 0 ? minimum : maximum) : ""
            if (n !== "" && (!accepts || accepts(n)))
                return n
            return correct ? correct(t) : ""
        }
        if (sendable)
            return t
        return correct ? correct(t) : ""
    }

    function finish() {
        // Entering and leaving without a change sends nothing; a sent text
        // still waiting for the processor stays until its timer.
        if (!edited) {
            if (!followTimer.running)
                show(value)
            return
        }
        var typed = text
        var t = resolve(typed)
        if (t === "") {
            revert()
            if (typed !== "")
                refused(typed)
            return
        }
        if (!same(t, value) || sendUnchanged)
            send(t)
        else
            revert()
        // A number cut to a limit is told.
        if (numeric && typed !== "" && beyond(NumberText.normalise(typed, decimals)) !== 0)
            showHint(false, wordsFor(typed, true), true)
    }

    // Enter: number text that cannot be sent (no number, or past a limit
    // the field does not send) stays to be mended, or dropped with Escape;
    // other text ends the edit.
    function enter() {
        if (activeFocus && edited && numeric && text !== "" && resolve(text) === "")
            showHint(true, wordsFor(text) || keyHint)
        else
            end()
    }

    // A modal box (a dialog) is shown over the field: the keys are its.
    function covered() {
        return EscapeOrder.covers(field)
    }

    // Escape: back to the processor's value, sending nothing.
    function cancel() {
        if (!activeFocus || covered())
            return
        revert()
        hintShown = false
        focus = false
    }

    // Ends the edit by dropping the focus (leaving runs finish()).
    function end() {
        if (activeFocus)
            focus = false
        else if (edited)
            finish()
    }

    // Ends the edit and moves to the next (or previous) item that takes Tab.
    // The only stop ends its edit and is reached again.
    function moveOn(forward) {
        var reason = forward ? Qt.TabFocusReason : Qt.BacktabFocusReason
        var next = nextItemInFocusChain(forward)
        if (next && next !== field)
            next.forceActiveFocus(reason)
        if (activeFocus)
            focus = false
        if (!next || next === field)
            forceActiveFocus(reason)
    }

    // Whether another item takes typed keys (a text field, not a scope the
    // focus fell back to): a hint of this field would lie over it.
    function typingElsewhere() {
        var f = Window.activeFocusItem
        return !!f && f !== field && f.cursorPosition !== undefined
    }

    // Shows the hint (or other words) by the field: for a moment, or while
    // held. It goes under the field, or above or beside it where that would
    // cover the host's edge or another field (the one that has the focus
    // above all).
    function showHint(held, words, told) {
        words = words || hint
        if (words === "" || !popupHost)
            return
        hintWords = words
        hintHeld = !!held
        hintTold = !!told
        hintBox.z = layerZ()
        // In its host before the look around it, which then stays valid.
        hintShown = true
        hintFocus = placeHint()
        if (held)
            hintTimer.stop()
        else
            hintTimer.restart()
    }

    // The hint's z in its host: that of the host's item the field lies in (a
    // dialog, a pop-up), else the page's, 0. Over its own layer, it is under
    // every box the host shows over that (a dialog shown later or higher).
    function layerZ() {
        for (var p = field; p && p.parent; p = p.parent) {
            if (p.parent === popupHost)
                return p.z
        }
        return 0
    }

    // Places the hint box; returns the item that has the focus. In two
    // lines where its one line would cover a control and two cover none.
    function placeHint() {
        var focused = Window.activeFocusItem
        var avoid = focused && focused !== field && focused.cursorPosition !== undefined
                ? focused.mapToItem(popupHost, 0, 0, focused.width, focused.height) : Qt.rect(0, 0, 0, 0)
        var pad = Theme.dpX(12), padY = Theme.dpY(8)
        var sizes = [Qt.size(hintLine.implicitWidth + pad, hintLine.implicitHeight + padY),
                     Qt.size(hintLines.contentWidth + pad, hintLines.implicitHeight + padY)]
        var spot = HintPlace.place(Window.contentItem, popupHost, field, hintBox, sizes, avoid, Theme.dpX(4))
        hintNarrow = spot.height > sizes[0].height
        hintBox.x = spot.x
        hintBox.y = spot.y
        return focused
    }
    // A cut told stays when the field goes: placed again, clear of what
    // the field's menu covered.
    onVisibleChanged: {
        if (!visible && hintShown && hintTold)
            placeHint()
    }

    // Once the person is in the field the value waits for the edit's end.
    onValueChanged: {
        followTimer.stop()
        if (!activeFocus)
            show(value)
    }
    Component.onCompleted: {
        if (numeric)
            maximumLength = numberLength
        show(value)
    }
    onNumericChanged: {
        if (numeric)
            maximumLength = numberLength
    }
    onTextChanged: {
        if (settingText)
            return
        // A pasted line break would not show: it shows as "\u21b5".
        if (numeric && /[\r\n\u2028\u2029]/.test(text)) {
            var at = cursorPosition
            text = text.replace(/\r\n|[\r\n\u2028\u2029]/g, "\u21b5")
            cursorPosition = Math.min(at, text.length)
            return
        }
        edited = true
        followTimer.stop()
        // No number, or past a limit for good: the hint stays while the text
        // does; a momentary hint stays for its moment.
        if (activeFocus && (noNumber(text) || (numeric && pastForGood(text))))
            showHint(true, wordsFor(text))
        else if (hintHeld)
            hintShown = false
    }

    // A key or paste a number field drops past numberLength, in words: held
    // with what the text is due while that is held.
    function tellDropped(words) {
        if (!activeFocus)
            return
        if (edited && (noNumber(text) || pastForGood(text)))
            showHint(true, words + ". " + wordsFor(text))
        else
            showHint(false, words)
    }

    // "," puts in the point where a number field has decimals; every other
    // key goes in as typed, but for what passes numberLength.
    function filterKey(event) {
        if (covered()) {
            event.accepted = true
            return
        }
        if (numeric)
            DroppedKey.watch(field, event, event.matches(StandardKey.Paste), numberLength, tellDropped)
        if (!numeric || decimals <= 0 || event.text !== ",")
            return
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return
        var from = selectionStart, to = selectionEnd
        event.accepted = true
        remove(from, to)
        insert(from, ".")
    }
    Keys.onPressed: function(event) { filterKey(event) }
    // A field that takes the focus inside a scrolled area (a list, a table)
    // is scrolled into its view.
    function showInView() {
        for (var p = parent; p; p = p.parent) {
            if (p.contentY === undefined || p.contentItem === undefined || p.flickableDirection === undefined)
                continue
            var r = field.mapToItem(p.contentItem, 0, 0, field.width, field.height)
            if (r.y < p.contentY)
                p.contentY = r.y
            else if (r.y + r.height > p.contentY + p.height)
                p.contentY = r.y + r.height - p.height
            return
        }
    }
    // The hint speaks of this field's edit: it goes with the focus.
    onActiveFocusChanged: {
        if (activeFocus) {
            showInView()
            return
        }
        pressedIn = false
        hintShown = false
        finish()
    }
    // A later hint (a cut told, a write not taken) goes once the person
    // moves on.
    // Only a field whose hint shows follows the window's focus: a focus move
    // runs no handler of every field in the window.
    Connections {
        target: field.hintShown ? field.Window.window : null
        // The field may be between windows while its page goes.
        ignoreUnknownSignals: true
        function onActiveFocusItemChanged() {
            if (field.hintShown && !field.activeFocus && field.Window.activeFocusItem !== field.hintFocus)
                field.hintShown = false
        }
    }
    TabEntry {
        item: field
        onEntered: field.selectAll()
    }

    selectByMouse: true
    activeFocusOnTab: true
    clip: true
    color: activeFocus ? "#ffffff" : "#bbbbbb"
    verticalAlignment: TextInput.AlignVCenter

    // Under a modal box these keys are the box's: taken, and nothing done.
    Keys.onReturnPressed: if (!covered()) enter()
    Keys.onEnterPressed: if (!covered()) enter()
    Keys.onTabPressed: if (!covered()) moveOn(true)
    Keys.onBacktabPressed: if (!covered()) moveOn(false)
    Keys.onEscapePressed: cancel()
    // An Escape shortcut (a menu or dialog closing) comes before the key
    // reaches the field: the edit goes back first, and the shortcut then acts
    // (a modal box over the field keeps the edit).
    Keys.onShortcutOverride: function(event) {
        if (event.key === Qt.Key_Escape)
            cancel()
    }

    OutsidePress {
        active: field.activeFocus
        items: [field].concat(field.keepWith, field.pressedIn ? field.popups : [])
        // The hint hides what lies under it: a press there ends the edit only.
        shielded: (field.pressedIn ? [] : field.popups).concat([hintBox])
        onPressed: field.end()
    }
    // Sees a press in the field and leaves it to the field.
    MouseArea {
        anchors.fill: parent
        enabled: field.popups.length > 0
        acceptedButtons: Qt.AllButtons
        onPressed: function(mouse) {
            field.pressedIn = true
            mouse.accepted = false
        }
    }

    Timer {
        id: hintTimer
        objectName: "hintTimer"
        interval: 2500
        onTriggered: field.hintShown = false
    }

    // The processor's value did not follow a send: it is shown again.
    Timer {
        id: followTimer
        objectName: "followTimer"
        interval: field.followInterval
        onTriggered: {
            if (field.edited)
                return
            var refusedText = !field.same(field.text, field.value)
            field.show(field.value)
            if (refusedText && !field.typingElsewhere())
                field.showHint(false)
        }
    }

    // Why the text cannot be sent, or that the processor did not take it.
    Rectangle {
        id: hintBox
        objectName: field.objectName + "Hint"
        parent: field.hintShown ? field.popupHost : field
        // Not over a menu or pop-up the field closed with, but for a cut told.
        visible: field.hintShown && (field.visible || field.hintTold)
        width: (field.hintNarrow ? hintLines.contentWidth : hintLine.implicitWidth) + Theme.dpX(12)
        height: (field.hintNarrow ? hintLines.implicitHeight : hintLine.implicitHeight) + Theme.dpY(8)
        radius: Theme.dpY(3)
        color: "#fff3c4"
        border.color: "#b08a00"
        // What the hint hides takes no click: a press on it only ends it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onPressed: field.hintShown = false
        }
        Text {
            id: hintText
            objectName: field.objectName + "HintText"
            anchors.centerIn: parent
            width: field.hintNarrow ? hintLines.width : Math.ceil(hintLine.implicitWidth) + 1
            text: field.hintWords
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: "#202020"
            font: hintLine.font
        }
        // The words' sizes in one line and in two.
        Text {
            id: hintLine
            visible: false
            text: field.hintShown ? field.hintWords : ""
            textFormat: Text.PlainText
            font.pixelSize: Theme.dpY(12)
        }
        Text {
            id: hintLines
            visible: false
            width: Math.ceil(hintLine.implicitWidth * 0.55)
            text: field.hintShown ? field.hintWords : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: hintLine.font
        }
    }
}
