.pragma library
.import TextRules 1.0 as Rules
.import "NumberText.js" as NumberText

// Tells a key or a paste that a text input drops (past its length limit, or
// refused by its validator), which would otherwise vanish in silence and
// leave other text than the person typed.

// Why the input refuses the paste of text over its selection, in words (a
// password's by its kind only): several entries where the field holds one
// (what: { one: "an address", many: "addresses" }, optional), text longer
// than the field takes whose first refused character the field takes alone,
// or else that character. Only what the input takes counts (it cuts a paste
// at its length limit), so a long paste costs no more than that.
function pasteRefusal(input, text, what) {
    var refused = "The pasted text is not taken"
    var from = input.selectionStart, to = input.selectionEnd
    var room = Math.max(0, input.maximumLength - (input.text.length - (to - from)))
    var at = Rules.TextRules.firstRefused(input.validator, input.text, from, to, text, room)
    if (at < 0)
        return refused
    var takenAlone = function(part) {
        return part.length <= input.maximumLength
                && Rules.TextRules.firstRefused(input.validator, "", 0, 0, part, input.maximumLength) < 0
    }
    // Entries one after another (a whole one, then the start of another at
    // least): only the first two are looked at.
    if (what) {
        var parts = text.trim().split(/[\s,;]+/, 2)
        if (parts.length > 1 && parts[0].length <= input.maximumLength
                && Rules.TextRules.acceptsWhole(input.validator, parts[0]) && takenAlone(parts[1]))
            return refused + ": it holds several " + what.many + ", paste one"
    }
    // Taken alone, refused beside the text kept (a second address after the
    // one shown): that text is the cause.
    if (input.text.length > to - from
            && Rules.TextRules.firstRefused(input.validator, "", 0, 0, text, input.maximumLength) < 0)
        return refused + " beside the text in the field: select that text to paste over it"
    var c = text.charAt(at)
    var code = c.charCodeAt(0)
    // A character beyond the first plane comes whole.
    if (code >= 0xd800 && code < 0xdc00 && at + 1 < text.length)
        c += text.charAt(at + 1)
    // More than the field takes, refused at a character it takes: the length is the cause.
    if (text.length > room && takenAlone(c))
        return refused + ": it is too long" + (what ? " for " + what.one : "")
    var words = NumberText.named(c)
    if (input.echoMode && words.charAt(0) === "\u201c")
        return refused + ": it holds a character that is not taken"
    return refused + ": it holds " + words
}

// A paste into input with the spaces and line breaks around it left out (a
// copied address): true when it was taken so, the key then done with.
function pasteTrimmed(input, event) {
    var text = Rules.TextRules.clipboardText()
    var trimmed = text.trim()
    if (trimmed === text || trimmed === "" || input.readOnly)
        return false
    var from = input.selectionStart, to = input.selectionEnd
    if (input.text.length - (to - from) + trimmed.length > input.maximumLength
            || Rules.TextRules.firstRefused(input.validator, input.text, from, to, trimmed) >= 0)
        return false
    event.accepted = true
    input.text = input.text.slice(0, from) + trimmed + input.text.slice(to)
    input.cursorPosition = from + trimmed.length
    return true
}

// Call from the input's Keys.onPressed with its key event, before the input
// takes the key: once the input has handled it, done(words) is called when it
// dropped the key or part of the paste, and taken() (optional) when it took
// the whole paste. paste: the key pastes (event.matches(StandardKey.Paste));
// limit: the length the words name; what (optional): what the field holds,
// as pasteRefusal takes it.
function watch(input, event, paste, limit, done, taken, what) {
    var key = event.text
    var code = key.length > 0 ? key.charCodeAt(0) : 0
    var plain = (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) === 0
    var typed = plain && code >= 32 && code !== 127
    if (!typed && !(paste && input.canPaste))
        return
    // A key typed over the same selected key changes nothing, dropped or not.
    if (typed && input.selectedText === key)
        return
    var before = input.text
    var room = input.maximumLength - (before.length - input.selectedText.length)
    // The words for a refused paste are found before the paste lands, in
    // what the input can take of it and of one more entry.
    var refusal = typed ? "" : pasteRefusal(input, Rules.TextRules.clipboardText(2 * input.maximumLength + 2), what)
    Qt.callLater(function() {
        if (!input)
            return
        var length = "At most " + limit + (limit === 1 ? " character" : " characters")
        if (input.text === before)
            done(room <= 0 ? length : !typed ? refusal
                 // A password's key is not shown.
                 : input.echoMode ? "That character is not taken" : "\u201c" + key + "\u201d is not taken")
        else if (paste && input.text.length >= input.maximumLength && pastedText(room + 1).length > room)
            // Filled to the limit with the rest of the paste cut.
            done(length)
        else if (paste && taken)
            taken()
    })
}

// The text a paste inserts into an input, up to length characters: the
// clipboard's as it is (a text input changes nothing of it but its length
// limit), so a long paste costs no more than that.
function pastedText(length) {
    return Rules.TextRules.clipboardText(length)
}
